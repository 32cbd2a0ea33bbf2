/*
 * Runs one show command over every number from first to last. showOverRange counts the numbers
 * that already have records in the sorted list and works out how many missing ones the record cap
 * leaves room for. It then asks the range budget how many pictures this frame may act on. The
 * missing records go in through one merge, and a second walk sets up the first record of each
 * number and stamps its origin. An erased duplicate left behind a copy shares its number and is
 * skipped, so each number is set up once.
 */
#include "pictures/picture_ranges.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "core/error_report.h"
#include "core/processing_location.h"
#include "core/text_helpers.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/range_steps.h"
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
  // The difference is taken in 64 bits so extreme numbers cannot overflow: 0 to 9999 passes
  // quietly, while 0 to 10000 is reported.
  if (std::llabs(int64_t{first} - last) <= pictureRangeWarningLimit) return;
  reportError(true,
              translateUtf8(u"[ピクチャ表示] 10000枚以上のピクチャを同時表示しようとしています！\u3000"
                            u"クラッシュの危険性があります！"),
              rangeText(first, last), "");
}

// The records of first..last already in the list: positions from..end,
// holding `numbers` distinct numbers (an erased duplicate that a copy left
// behind its copy shares its number).
struct RecordsInRange {
  size_t from = 0, end = 0;
  int64_t numbers = 0;
};

RecordsInRange recordsInRange(int32_t first, int32_t last) {
  const std::vector<Picture>& pictures = pictureList.pictures;
  int32_t found = 0;
  findPicture(first, found);
  RecordsInRange in{static_cast<size_t>(found), static_cast<size_t>(found), 0};
  // previous starts one below first, so the first record always counts. The walk stops at the
  // first number above last.
  for (int64_t previous = int64_t{first} - 1; in.end < pictures.size() && pictures[in.end].number <= last; ++in.end) {
    // Repeated numbers count once, and any record below first is not counted.
    if (pictures[in.end].number != previous && pictures[in.end].number >= first) ++in.numbers;
    previous = pictures[in.end].number;
  }
  return in;
}

// Makes the records of the missing numbers among the first `acted` numbers
// to act on, upward, where a number with no record counts only while the
// list has room for `made` more. One merge of the records from the first
// missing number on: inserting them one by one would move every record
// above once for each.
void makeMissingRecords(int32_t first, int32_t last, const RecordsInRange& in, int64_t made, int64_t acted) {
  std::vector<Picture>& pictures = pictureList.pictures;
  size_t next = in.from;
  int64_t number = first, done = 0;
  // Skips the leading run of numbers already in place. For first 5 with records 5, 6 and 8, it
  // stops at number 7 with done at 2, so records 5 and 6 never move.
  for (; done < acted && next < in.end && pictures[next].number <= number; ++next) {
    if (pictures[next].number < number) continue;  // an erased duplicate behind its copy
    ++done;
    ++number;
  }
  // The list is left untouched when every number to act on already exists or the range is used up.
  if (done == acted || number > last) return;
  const size_t split = next;
  std::vector<Picture> above;
  // The reserve covers every record from the split on, plus as many new ones as can still be made.
  above.reserve(pictures.size() - split + static_cast<size_t>(std::min(made, acted - done)));
  while (done < acted) {
    while (next < in.end && pictures[next].number < number) above.push_back(std::move(pictures[next++]));
    if (number > last) break;
    // An existing record is only counted here. The next pass of the loop above, or the final tail
    // move, carries it over.
    if (next < in.end && pictures[next].number == number) {
      ++done;
      ++number;
    } else if (made > 0) {
      above.emplace_back().number = static_cast<int32_t>(number);
      --made;
      ++done;
      ++number;
    } else if (next < in.end) {
      number = pictures[next].number;  // no room: only the records that exist
    } else {
      break;
    }
  }
  // Records past the range follow the merged part unchanged, so the list stays in ascending order.
  for (; next < pictures.size(); ++next) above.push_back(std::move(pictures[next]));
  pictures.erase(pictures.begin() + static_cast<std::ptrdiff_t>(split), pictures.end());
  pictures.insert(pictures.end(), std::make_move_iterator(above.begin()), std::make_move_iterator(above.end()));
  // The merge changed positions, so the index is rebuilt before the walk below looks records up.
  pictureList.rebuildPictureIndex();
}

// Sets up the first record of every number of first..last, upward, making
// the missing ones while the list has room. Each picture past the first is
// a step of the frame: those past the budget are left alone, and the run
// loop reports the limit.
template <class SetUp>
void showOverRange(int32_t first, int32_t last, SetUp setUp) {
  warnOfWideRange(first, last);
  const RecordsInRange in = recordsInRange(first, last);
  // Numbers in the range without a record: for 1 to 10 with four numbers present, 6.
  const int64_t missing = (int64_t{last} - first + 1) - in.numbers;
  // Room is clamped at 0 when the list already holds the cap or more.
  const int64_t room = std::max<int64_t>(0, kPictureRecordCap - static_cast<int64_t>(pictureList.pictures.size()));
  const int64_t made = std::min(missing, room);
  // A single report covers the whole range, however many numbers miss out.
  if (made < missing) reportPictureRecordCap(first, last);
  // With nothing to show and nothing to make, the list and its index stay as they are.
  if (in.numbers + made == 0) return;
  const int64_t acted = rangeDestinationsWithinBudget(in.numbers + made);
  if (made > 0) makeMissingRecords(first, last, in, made, acted);

  // One memo is shared by every set-up of this range.
  const FailedSourceMemo memo;
  int32_t found = 0;
  // The first position is looked up again because the merge may have moved records.
  findPicture(first, found);
  std::vector<Picture>& pictures = pictureList.pictures;
  int64_t previous = int64_t{first} - 1, done = 0;
  for (size_t at = static_cast<size_t>(found); at < pictures.size() && done < acted; ++at) {
    if (pictures[at].number > last) break;
    // Later records of a number already set up, and records below first, are skipped.
    if (pictures[at].number == previous || pictures[at].number < first) continue;
    previous = pictures[at].number;
    ++done;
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
  // Any non-zero windowOrShape selects kind 4; otherwise the kind is 0.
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
