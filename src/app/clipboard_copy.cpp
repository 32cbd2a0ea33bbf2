#include "app/clipboard_copy.h"

#include "core/game_ini_settings.h"
#include "core/text_helpers.h"
#include "pictures/picture_list.h"
#include "pictures/picture_properties.h"
#include "platform/system.h"
#include "state/input_state.h"
#include "state/screen_state.h"

namespace {

// The text under the pointer: the open choice's cursor row, or the topmost
// text picture under the mouse that was drawn visibly. False when none.
bool findSelectedText(std::string& text) {
  const int32_t row = screenState.systemValue20;
  if (row >= 0 && row <= 9) {
    text = screenState.choiceOptionTexts[static_cast<size_t>(row)];
    return true;
  }
  auto& pictures = pictureList.pictures;
  for (auto it = pictures.rbegin(); it != pictures.rend(); ++it) {
    if (!it->isText || it->lastDrawnOpacity < 1) continue;
    if (getPictureProperty(*it, 8) != 1) continue;
    text = it->textRenderer.shownText;
    return true;
  }
  return false;
}

}  // namespace

void copySelectedTextToClipboard() {
  if (gameIniSettings.selectedTextToClipBoardF2 < 1 || gameIniSettings.clipBoardUse < 1) return;
  std::string text;
  if (findSelectedText(text)) copyTextToClipboard(text);
}

bool copyTextToClipboard(const std::string& text) {
  const std::string plain = toPlainText(text);
  if (plain.empty()) return false;
  return kitSetClipboardText(plain) == 0;
}
