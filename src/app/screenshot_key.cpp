/*
 * Print Screen handling. screenshotRequested checks window focus, the Game.ini flag, the game's
 * permission byte and the key state. takeScreenshot then saves the whole window into the game
 * folder and draws a translucent green band naming the file. It presents that frame and blocks
 * until a key is pressed, then sets the title bar mode.
 */
#include "app/screenshot_key.h"

#include "app/function_keys.h"
#include "app/screen_capture.h"
#include "core/game_ini_settings.h"
#include "core/globals.h"
#include "core/screen_geometry.h"
#include "data/game_basic_data.h"
#include "i18n/translate.h"
#include "platform/clock.h"
#include "platform/draw_state.h"
#include "platform/fonts.h"
#include "platform/handles.h"
#include "platform/input_devices.h"
#include "platform/key_codes.h"
#include "platform/primitives.h"
#include "platform/text_draw.h"
#include "platform/window.h"
#include "state/input_state.h"
#include "state/screen_state.h"

namespace {

constexpr size_t kPrintScreenKey = kitKeyPrintScreen;

// A non-positive scale falls back to 1, so the divisions in drawNotice never divide by zero.
int32_t screenshotScale() { return screenScale > 0 ? screenScale : 1; }

// Small screens of 16-pixel tiles lift the two lines to fit the band.
int noticeOffset() {
  if (tileSize != 16) return 0;
  if (screenScale == 1) return -10;
  if (screenScale == 2) return -20;
  return 0;
}

void drawNotice(const std::string& fileName) {
  const int32_t scale = screenshotScale();
  // Sizes in game pixels: a 640 x 480 window at scale 2 gives 320 x 240, and positions below are
  // multiplied back by the scale.
  const int32_t gameWidth = screenWidth / scale;
  const int32_t gameHeight = screenHeight / scale;
  // Released at the end unless creation returned -1.
  const int32_t font = kitCreateFont("", 12, -1, 0);
  const std::string message = translateUtf8(u"スクリーンショットを撮影しました");
  const int messageWidth = kitGetTextWidth(message, -1, font, 0);
  const int nameWidth = kitGetTextWidth(fileName, -1, font, 0);

  kitSetBlendMode(1, 180);
  // The band covers 40% to 60% of the height: gameHeight 240 at scale 2 gives y from 192 to 288,
  // drawn at alpha 180 before blending is reset to opaque.
  kitDrawBox(0, static_cast<int>(gameHeight * 0.4 * scale), gameWidth * scale,
             static_cast<int>(gameHeight * 0.6 * scale), kitMakeColor(0, 90, 0), 1);
  kitSetBlendMode(0, 255);

  const int offset = noticeOffset();
  // Both lines are centred on this x by subtracting half their measured width.
  const int centre = (gameWidth / 2) * scale;
  const uint32_t white = kitMakeColor(255, 255, 255);
  // Dividing by 2.1 and 1.9 puts the message just above the middle and the file name just below
  // it.
  kitDrawTextWithFont(centre - messageWidth / 2, offset + static_cast<int>(gameHeight / 2.1) * scale, message, white,
                      font);
  kitDrawTextWithFont(centre - nameWidth / 2, offset + static_cast<int>(gameHeight / 1.9) * scale, fileName, white,
                      font);
  if (font != -1) kitReleaseHandle(font);
}

}  // namespace

bool screenshotRequested() {
  if (kitIsWindowActive() == 0) return false;
  if (gameIniSettings.screenShotFlag == 0) return false;
  if (gameBasicData.byteAt(functionKeyPermission::screenshot) == 0) return false;
  // The poll's printKeyHeld counts on its own; the raw key counts only while its keyEnabled entry
  // is 1.
  return inputState.printKeyHeld != 0 ||
         (inputState.rawKeys[kPrintScreenKey] != 0 && inputState.keyEnabled[kPrintScreenKey] == 1);
}

std::string takeScreenshot() {
  kitSetWindowTitle(translateUtf8(u"スクリーンショット撮影中です、しばらくお待ち下さい"));
  // Named from whole wall-clock seconds, so two shots within one second get the same name.
  const std::string fileName = screenshotFileNameAt(kitGetWallSeconds());
  const std::string path = exeFolder + fileName;
  // A failed write still shows the notice: the player sees which name was
  // meant, and the frame goes on.
  saveScreenPng(path, screenWidth, screenHeight);
  drawNotice(fileName);
  kitFlipScreen();
  // The notice stays on screen until this key press returns.
  kitWaitKey();
  screenState.titleBarMode = -10;
  return path;
}
