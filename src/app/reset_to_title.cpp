/*
 * Carries out the reset key's return to the title and the test play key's data reload. Both leave
 * the rest to the scene loop by marking screenState; the reset first clears what the old game
 * held, and the reload first flips its notice onto the screen so it shows while the files are
 * read.
 */
#include "app/reset_to_title.h"

#include "core/screen_geometry.h"
#include "i18n/translate.h"
#include "media/font_cache.h"
#include "media/graphic_registry.h"
#include "media/icon_table.h"
#include "net/download_poll.h"
#include "pictures/picture_list.h"
#include "platform/draw_state.h"
#include "platform/fonts.h"
#include "platform/primitives.h"
#include "platform/text_draw.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "state/system_variables.h"
#include "world/map_change.h"

namespace {

constexpr int32_t kReturnByResetKey = 1;

void drawReloadNotice() {
  kitSetBlendMode(1, 180);
  kitSetDefaultFontSize(10);
  const int32_t scale = screenScale > 0 ? screenScale : 1;
  // The dimming box is cut to a multiple of the scale: width 641 at scale 2 becomes 640; a scale
  // below 1 counts as 1.
  kitDrawBox(0, 0, screenWidth / scale * scale, screenHeight / scale * scale, kitMakeColor(0, 0, 0), 1);
  kitSetBlendMode(1, 255);
  struct Line {
    int y;
    const char16_t* key;
  } const lines[] = {
      {150, u"【注意】テストプレイ時はShiftを押しながらF11で全画面化になります（【非テストプレイ時】ならF11だけで全画面化です！）"},
      {168, u"・マップファイル"},
      {186, u"・タイルセット設定"},
      {204, u"・ユーザデータベース・システムデータベース"},
      {222, u"・コモンイベント"},
      {249, u"以上のファイルを最新版に更新しています。"},
      {294, u"※可変データベースは更新されませんのでご注意下さい。"},
  };
  const uint32_t colour = kitMakeColor(200, 200, 255);
  for (const Line& line : lines) kitDrawText(50, line.y, translateUtf8(line.key), colour);
  kitFlipScreen();
}

}  // namespace

void resetToTitle() {
  abortDownload();
  titleReturnCause = kReturnByResetKey;
  kitSetBlendMode(0, 255);
  kitDrawBox(0, 0, screenWidth, screenHeight, kitMakeColor(0, 0, 0), 1);
  kitFlipScreen();
  releaseAllGraphics();
  clearFontCache();
  clearPictures(pictureList, 1);
  loadIcons();
  screenState.sceneState = 0;
  screenState.stateReplaced = 1;
}

void reloadTestPlayDataFromKey() {
  drawReloadNotice();
  reloadTestPlayData();
  screenState.stateReplaced = 1;
  screenState.clearAfterRebuild = 1;
  // The notice set the default font size to 10; this puts the game's own size back.
  kitSetDefaultFontSize(systemState.defaultFontSize);
}
