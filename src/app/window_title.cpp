/*
 * Builds and sets the main window title. A negative n gives the game title, its suffix and the key
 * hints, with the software tag removed. An n of 0 or more gives a start-up message with n filled
 * gauge cells, padded with empty cells up to four. That form gets the software tag when
 * softModeFlag is at least 1.
 */
#include "app/window_title.h"

#include "app/game_ini.h"
#include "core/text_helpers.h"
#include "data/game_basic_data.h"
#include "i18n/translate.h"
#include "platform/window.h"

std::string windowTitleText(int n) {
  if (n < 0) {
    std::string t = translateUtf8("<TITLE><TITLE_PLUS>\u3000 <SOFT>\u3000 F4:画面変更 / F8:情報変更");
    t = replaceAll(t, "<TITLE>", gameBasicData.gameTitle());
    t = replaceAll(t, "<TITLE_PLUS>", gameBasicData.titleSuffix());
    // The information display shows the software tag; the plain title never does.
    return replaceAll(t, "<SOFT>", "");
  }
  std::string t = std::string(translateUtf8("起動中です、初期化処理を行っています")) + " <GUAGE>" + "  <SOFT>";
  std::string gauge;
  for (int i = 0; i < n; ++i) gauge += translateUtf8("■ ");
  // An n above 4 gives n filled cells and no empty ones.
  for (int i = n; i < 4; ++i) gauge += translateUtf8("□ ");
  t = replaceAll(t, "<GUAGE>", gauge);
  return replaceAll(t, "<SOFT>", gameIniSettings.softModeFlag >= 1 ? translateUtf8("【ソフトウェアモード】") : "");
}

void setWindowTitle(int n) {
  kitSetWindowTitle(windowTitleText(n));
  // Only the gauge forms pump messages.
  if (n >= 0) kitProcessMessages();
}
