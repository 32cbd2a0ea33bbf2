/*
 * Reports, during test play only, the first map position outside 0 to the limits, then stays quiet
 * until resetPositionWarning is called; the marker file is looked for once per process.
 */
#include "world/position_warning.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/processing_location.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "platform/file_paths.h"
#include "world/world_settings.h"

namespace {

constexpr int32_t kWarningVersion = 230;

bool warningPending = true;

bool markerPresent() {
  static const bool present = kitPathExists(exeFolder + "Game_PosErrorStop.txt");
  return present;
}

}  // namespace

void warnPositionOutsideMap(int64_t x, int64_t y, int64_t limitX, int64_t limitY) {
  if (!testPlay || !warningPending) return;
  if (x >= 0 && y >= 0 && x < limitX && y < limitY) return;
  if (markerPresent()) return;
  // The warning is disarmed before the version check, so with world data before 230 the first
  // outside position silences the warning without showing it.
  warningPending = false;
  if (worldDataVersion() < kWarningVersion) return;
  const auto shown = [](int64_t v) {
    // Values are clamped to the int32 range for the %d fields.
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  };
  reportError(true,
              translateUtf8(u"【変数操作+】ﾃｽﾄﾌﾟﾚｲ専用ｴﾗｰ：指定した「位置」は画面外です (動作は可、このｴﾗｰは1度だけ表示されます)"),
              formatMessage(translateUtf8(u"指定した位置 X %d Y %d  （マップ限界 X %d  Y %d）"), shown(x), shown(y), shown(limitX), shown(limitY)),
              formatProcessingLocation());
}

void resetPositionWarning() { warningPending = true; }
