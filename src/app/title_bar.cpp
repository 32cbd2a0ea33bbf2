#include "app/title_bar.h"

#include <cstdint>

#include "core/game_ini_settings.h"
#include "data/game_basic_data.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

// Lives for the run: a title/reset pass does not start the count again.
struct TitleBarState {
  bool started = false;
  int32_t drawnFrameCount = 0;
  int32_t drawnSecondStart = 0;
  int32_t lastSecondFrames = 0;
  // What the title last showed; -1 makes the next plain mode write it.
  int32_t lastTitleMode = -1;
};
TitleBarState bar;

// -10 asks for the plain title to be written again (a title/reset pass, a
// loaded save); 0 keeps it once written.
constexpr int32_t kRewritePlainTitle = -10;
constexpr int32_t kPlainTitle = 0;

void countDrawnFrame() {
  const int32_t now = kitGetMs();
  if (!bar.started) {
    bar.started = true;
    bar.drawnSecondStart = now;
  }
  bar.drawnFrameCount += 1;
  if (kitMsBetween(now, bar.drawnSecondStart) >= 1000) {
    bar.lastSecondFrames = bar.drawnFrameCount;
    bar.drawnFrameCount = 0;
    bar.drawnSecondStart = now;
  }
}

}  // namespace

std::string plainTitleBarText() {
  const std::string softMark = gameIniSettings.softModeFlag >= 1 ? translateUtf8(u"【ソフトウェアモード】") : "";
  const std::string& title = gameBasicData.gameTitle();
  const std::string& suffix = gameBasicData.titleSuffix();
  if (screenState.cursorClipAllowed == 1) {
    return formatMessage(translateUtf8(u"%s%s \u3000%s\u3000 F4:画面変更 / F8:情報変更 / F9:カーソルロック[%s]"), title,
                         suffix, softMark, std::string(screenState.cursorClipOn == 1 ? "ON" : "OFF"));
  }
  return formatMessage(translateUtf8(u"%s%s \u3000%s\u3000 F4:画面変更 / F8:情報変更"), title, suffix, softMark);
}

void updateTitleBar() {
  countDrawnFrame();
  int32_t& mode = screenState.titleBarMode;
  if (mode == kRewritePlainTitle || (mode == kPlainTitle && bar.lastTitleMode != kPlainTitle)) {
    kitSetWindowTitle(plainTitleBarText());
    mode = kPlainTitle;
  }
  systemState.systemValue32 = bar.lastSecondFrames;
  bar.lastTitleMode = mode;
}

void resetTitleBar() { bar = TitleBarState{}; }
