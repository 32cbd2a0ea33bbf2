/*
 * Reads and applies the script texts that set whole-chip images. parseWholeChipSetting cuts the
 * part after "=>" into pieces with takeUpTo and reads each number with leadingInteger.
 * applyWholeChipSetting empties the tables on "RESET", reports a missing arrow, ignores chip
 * numbers of 0 or below, converts and checks the image path, and reports numbers at or past the
 * limit. Only then does it store the image and raise the graphics-restored flag.
 */
#include "app/whole_chip_setting.h"

#include <limits>

#include "app/script_file_paths.h"
#include "core/error_report.h"
#include "core/processing_location.h"
#include "core/text_helpers.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "state/screen_state.h"

namespace {

// The text up to the first `separator` (all of it when there is none); the
// rest after it goes back into `rest`, or `restWithout` when there is none.
std::string_view takeUpTo(std::string_view& rest, char separator, bool emptyWithout) {
  const size_t at = rest.find(separator);
  // With no separator and emptyWithout false, rest keeps the whole piece, so the next field reads
  // the same text again; this is how x repeats n when no ',' follows it.
  if (at == std::string_view::npos) {
    const std::string_view piece = rest;
    if (emptyWithout) rest = {};
    return piece;
  }
  const std::string_view piece = rest.substr(0, at);
  rest.remove_prefix(at + 1);
  return piece;
}

}  // namespace

int32_t leadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // A sign with no digits after it still gives 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  // The magnitude is held at 2^31 once it passes it, so "-99999999999" gives -2147483648 exactly
  // and "99999999999" gives 2147483647.
  constexpr int64_t kCap = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kCap) value = kCap;
  }
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(value == kCap ? kCap - 1 : value);
}

WholeChipSetting parseWholeChipSetting(std::string_view text) {
  WholeChipSetting setting;
  const size_t arrow = text.find("=>");
  if (arrow == std::string_view::npos) return setting;
  setting.hasArrow = true;
  setting.image.name = std::string(text.substr(0, arrow));
  std::string_view rest = text.substr(arrow + 2);
  // For "img=>3,10,20/4,8" this gives chip 3, x 10, y 20, 4 frames and interval 8. For "img=>3" it
  // gives chip 3, x 3 and y 3; the '/' step then empties rest, so frame count and interval are 0.
  setting.chip = leadingInteger(takeUpTo(rest, ',', false));
  setting.image.offsetX = leadingInteger(takeUpTo(rest, ',', false));
  setting.image.offsetY = leadingInteger(takeUpTo(rest, '/', true));
  setting.image.frameCount = leadingInteger(takeUpTo(rest, ',', true));
  setting.image.frameInterval = leadingInteger(takeUpTo(rest, ',', true));
  return setting;
}

void applyWholeChipSetting(const std::string& text) {
  if (text == "RESET") {
    clearWholeChipImages();
    return;
  }
  WholeChipSetting setting = parseWholeChipSetting(text);
  if (!setting.hasArrow) {
    // Fixed English in every language, as games have always shown it.
    reportError(true, "[MapSetting Error] Not found \"=>\"", formatProcessingLocation(), "");
    return;
  }
  // Checked before the path is converted, so such a text is ignored without any report.
  if (setting.chip <= 0) return;
  setting.image.name = pathFromScriptText(setting.image.name);
  if (!acceptScriptPath(setting.image.name)) return;
  // This check comes after the path check, so a chip number at or past the limit is only reported
  // when acceptScriptPath accepted the path.
  if (setting.chip >= kWholeChipIndexLimit) {
    reportError(true,
                formatMessage(translateUtf8(u"[マップ設定] チップ番号 %d は設定できません（1～%d まで）"), setting.chip,
                              kWholeChipIndexLimit - 1),
                text, formatProcessingLocation());
    return;
  }
  setWholeChipImage(setting.chip + 1, setting.image);
  // The flag the frame body answers by reloading the tileset graphics.
  screenState.graphicsRestored = 1;
}
