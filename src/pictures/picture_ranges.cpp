#include "pictures/picture_ranges.h"

#include <cstdlib>

#include "core/error_report.h"
#include "core/processing_location.h"
#include "core/text_helpers.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "pictures/picture_list.h"
#include "pictures/picture_sources.h"
#include "pictures/picture_show.h"
#include "pictures/picture_show_free.h"
#include "pictures/picture_show_text.h"
#include "world/map_state.h"

namespace {

constexpr int32_t kImageKind = 0;
constexpr int32_t kWindowOrShapeKind = 4;
constexpr int32_t kFreeKind = 5;

std::string rangeText(int32_t first, int32_t last) {
  return std::string(intToText(first)) + " - " + intToText(last);
}

void warnOfWideRange(int32_t first, int32_t last) {
  if (std::llabs(int64_t{first} - last) <= pictureRangeWarningLimit) return;
  reportError(true,
              translateUtf8(u"[ピクチャ表示] 10000枚以上のピクチャを同時表示しようとしています！\u3000"
                            u"クラッシュの危険性があります！"),
              rangeText(first, last), "");
}

// Walks first..last upward with a 64-bit counter. Records of lower numbers
// in the way (an erased duplicate a copy left behind) are stepped over, so
// an insertion never breaks the order.
template <class SetUp>
void showOverRange(int32_t first, int32_t last, SetUp setUp) {
  warnOfWideRange(first, last);
  const FailedSourceMemo memo;
  int32_t found = 0;
  findPicture(first, found);
  std::vector<Picture>& pictures = pictureList.pictures;
  size_t at = static_cast<size_t>(found);
  bool capped = false;
  for (int64_t number = first; number <= last; ++number, ++at) {
    while (at < pictures.size() && pictures[at].number < number) ++at;
    if (at >= pictures.size() || pictures[at].number != number) {
      if (static_cast<int64_t>(pictures.size()) < kPictureRecordCap) {
        Picture created;
        created.number = static_cast<int32_t>(number);
        pictures.insert(pictures.begin() + static_cast<std::ptrdiff_t>(at), std::move(created));
      } else {
        if (!capped) reportPictureRecordCap(first, last);
        capped = true;
        if (at >= pictures.size() || pictures[at].number > last) break;
        number = pictures[at].number;
      }
    }
    setUp(pictures[at]);
    setPictureShowOrigin(pictures[at]);
  }
  pictureList.rebuildPictureIndex();
}

}  // namespace

void setPictureShowOrigin(Picture& picture) {
  picture.showOriginMap = mapState.mapId;
  picture.showOriginEvent = currentMapEventId;
  picture.showOriginCommon = currentCommonEventId;
  picture.showOriginLine = currentLine;
}

void reportPictureRecordCap(int32_t first, int32_t last) {
  reportError(true,
              formatMessage(translateUtf8(u"[ピクチャ表示] ピクチャ数が上限の%d枚に達したため、これ以上ピクチャを作成できません"),
                            static_cast<int32_t>(kPictureRecordCap)),
              rangeText(first, last), formatProcessingLocation());
}

void showPictureRange(const int32_t& first, const int32_t& last, const std::string& source,
                      const int32_t& divisionsX, const int32_t& divisionsY, const int32_t& x, const int32_t& y,
                      const int32_t& pattern, const int32_t& opacity, const int32_t& blendWord,
                      const int32_t& frames, const int32_t& zoomX, const int32_t& zoomY, const int32_t& angle,
                      const int32_t& anchor, const int32_t& color, const int32_t& delay, const uint8_t& relative,
                      uint8_t windowOrShape) {
  const int32_t kind = windowOrShape != 0 ? kWindowOrShapeKind : kImageKind;
  showOverRange(first, last, [&](Picture& picture) {
    setUpPictureShow(picture, divisionsX, divisionsY, x, y, pattern, opacity, blendWord, frames, zoomX, zoomY,
                     angle, anchor, color, delay, relative, kind, source);
  });
}

void showPictureRangeFree(const int32_t& first, const int32_t& last, const std::string& source,
                          const int32_t& divisionsX, const int32_t& divisionsY, const int32_t& x1,
                          const int32_t& y1, const int32_t& x2, const int32_t& y2, const int32_t& x3,
                          const int32_t& y3, const int32_t& x4, const int32_t& y4, const int32_t& pattern,
                          const int32_t& opacity, const int32_t& blendWord, const int32_t& frames,
                          const int32_t& zoomX, const int32_t& zoomY, const int32_t& angle, const int32_t& anchor,
                          const int32_t& color, const int32_t& delay, const uint8_t& relative) {
  showOverRange(first, last, [&](Picture& picture) {
    setUpPictureShowFree(picture, divisionsX, divisionsY, x1, y1, x2, y2, x3, y3, x4, y4, pattern, opacity,
                         blendWord, frames, zoomX, zoomY, angle, anchor, color, delay, relative, kFreeKind, source);
  });
}

void showPictureRangeText(const int32_t& first, const int32_t& last, const std::string& text, const int32_t& x,
                          const int32_t& y, const int32_t& pattern, const int32_t& opacity,
                          const int32_t& blendWord, const int32_t& frames, const int32_t& zoomX,
                          const int32_t& zoomY, const int32_t& angle, const int32_t& anchor, const int32_t& color,
                          const int32_t& delay, const uint8_t& relative) {
  showOverRange(first, last, [&](Picture& picture) {
    setUpPictureShowText(picture, x, y, pattern, opacity, blendWord, frames, zoomX, zoomY, angle, anchor, color,
                         delay, relative, text);
  });
}
