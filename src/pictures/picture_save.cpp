#include "pictures/picture_save.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/embedded_blocks.h"
#include "core/error_report.h"
#include "core/processing_location.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "pictures/picture_erase.h"
#include "pictures/picture_filter.h"
#include "pictures/picture_save_layout.h"
#include "pictures/picture_save_steps.h"
#include "pictures/picture_sources.h"
#include "pictures/picture_text_draw.h"
#include "world/save_count_check.h"

namespace {

// The text of a text picture stands where other pictures keep their source.
const std::string& storedText(const Picture& p) { return p.isText ? p.textRenderer.shownText : p.sourceName; }

// The smallest record of a version: an empty text, no filters.
int32_t smallestRecordBytes(int16_t version) {
  constexpr int32_t kEmptyTextBytes = 2;
  const Picture p;
  PictureRecordMeasure measure;
  transferRecordHead(measure, p);
  transferRecordPlacement(measure, p);
  transferRecordLook(measure, p);
  transferRecordEffects(measure, p, version);
  if (version >= pictureSaveGate::filtersAndCut) {
    measure.i32(0);  // the filter count
    transferRecordTail(measure, p);
  }
  return measure.bytes + kEmptyTextBytes;
}

void applySavedPictureText(Picture& p, std::string text, int16_t version) {
  if (!p.isText) {
    p.sourceName = std::move(text);
    return;
  }
  if (version < pictureSaveGate::upgradedTexts) text = upgradeEmbeddedBlocks(text);
  p.textRenderer.shownText = std::move(text);
  p.textRenderer.laidOutText.clear();
  forgetTextDrawing(p);
}

// Pictures without a source to show again, and captures, whose image the
// save does not hold. A snapshot's record has no image to give up.
bool dropsOnLoad(const Picture& p) { return (p.isText == 0 && p.sourceName.empty()) || p.captureKind >= 1; }

void dropPicture(Picture& p, bool recreate) {
  if (recreate) {
    finishPictureErase(p);
  } else {
    p.erased = 1;
    p.hidden = 1;
  }
}

void reportTooManyPictures(size_t count) {
  reportError(false, translateUtf8(u"【セーブエラー】"),
              formatMessage(translateUtf8(u"ピクチャが%d枚あり、セーブできる上限の%d枚を超えているためセーブしませんでした"),
                            static_cast<int32_t>(std::min<size_t>(count, INT32_MAX)), kMostSavedPictures),
              formatProcessingLocation());
}

}  // namespace

void writePicture(const Picture& p) {
  PictureRecordWriter out;
  transferRecordHead(out, p);
  saveWriteText16(storedText(p));
  transferRecordPlacement(out, p);
  transferRecordLook(out, p);
  transferRecordEffects(out, p, saveFormatVersion);
  writePictureFilters(p);
  transferRecordTail(out, p);
}

bool writePictureSection(const PictureList& list) {
  const size_t count = list.pictures.size();
  if (count > static_cast<size_t>(kMostSavedPictures)) {
    // Once, in the counting pass; the writing pass is never reached.
    reportTooManyPictures(count);
    return false;
  }
  saveWriteInt16(static_cast<int16_t>(count));
  for (const Picture& picture : list.pictures) writePicture(picture);
  return true;
}

bool readPicture(Picture& p, bool recreate) {
  const int16_t version = saveBuffer.version;
  PictureRecordReader in;
  std::string text;
  if (!transferRecordHead(in, p) || !saveReadText16(text)) return false;
  applySavedPictureText(p, std::move(text), version);
  if (!transferRecordPlacement(in, p)) return false;
  // An erased picture leaves the list below; it loads nothing first.
  if (recreate && p.erased == 0) recreatePictureGraphic(p);
  if (!transferRecordLook(in, p) || !transferRecordEffects(in, p, version)) return false;
  if (version >= pictureSaveGate::movie) p.videoReapply = 1;
  if (version >= pictureSaveGate::filtersAndCut) {
    if (!readPictureFilters(p, recreate && p.erased == 0) || !transferRecordTail(in, p)) return false;
  }
  settleSavedValues(p);
  if (version >= pictureSaveGate::filtersAndCut) {
    keepCellWithinCut(p);
    p.startAnchor = static_cast<int16_t>(p.anchor);
  }
  if (dropsOnLoad(p)) dropPicture(p, recreate);
  return true;
}

bool readPictureList(PictureList& list, bool recreate) {
  int16_t count = 0;
  if (!saveReadInt16(count)) return false;
  if (count < 0) return false;
  if (!saveCountFits(count, smallestRecordBytes(saveBuffer.version))) return false;
  list.clearPictures(false);
  list.pictures.reserve(static_cast<size_t>(count));
  // A filtered picture without room for its copy shows unfiltered; a save
  // being read is no place to hold the game for a report.
  const FilterCopyReports quietly(true);
  for (int16_t i = 0; i < count; ++i) {
    if (!readPicture(list.pictures.emplace_back(), recreate)) break;
  }
  std::erase_if(list.pictures, [](const Picture& p) { return p.erased != 0; });
  // Lookups rely on ascending numbers, which a damaged file need not keep.
  const auto byNumber = [](const Picture& a, const Picture& b) { return a.number < b.number; };
  if (!std::is_sorted(list.pictures.begin(), list.pictures.end(), byNumber))
    std::stable_sort(list.pictures.begin(), list.pictures.end(), byNumber);
  list.rebuildPictureIndex();
  return saveBuffer.overrun == 0;
}
