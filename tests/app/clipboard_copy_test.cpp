// F2 copies the text the player points at: the choice row under the cursor,
// else the topmost visible text picture under the mouse.

#include "app/clipboard_copy.h"

#include <gtest/gtest.h>

#include "core/game_ini_settings.h"
#include "pictures/picture_list.h"
#include "platform/system.h"
#include "platform/window.h"
#include "state/input_state.h"
#include "state/screen_state.h"

namespace {

// Each test starts with the four global states reset, and TearDown resets them again for the tests
// that follow.
class ClipboardCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kitInit(), 0);
    gameIniSettings = GameIniSettings();
    // F2 copying is switched on, so only what each test points at decides what is copied.
    gameIniSettings.selectedTextToClipBoardF2 = 1;
    screenState = ScreenState();
    inputState = InputState();
    pictureList = PictureList();
    // The marker text lets a test see a copy that did not happen.
    kitSetClipboardText("untouched");
  }
  void TearDown() override {
    kitEnd();
    gameIniSettings = GameIniSettings();
    screenState = ScreenState();
    inputState = InputState();
    pictureList = PictureList();
  }
  // Builds a fully opaque text picture covering 100 x 20 pixels from (left, top); at (50, 0) it
  // spans x 50 to 150 and y 0 to 20.
  static Picture textPicture(int32_t number, const std::string& text, double left, double top) {
    Picture p;
    p.number = number;
    p.isText = 1;
    p.textRenderer.shownText = text;
    p.drawnLeft = left;
    p.drawnTop = top;
    p.drawnRight = left + 100;
    p.drawnBottom = top + 20;
    p.lastDrawnOpacity = 255;
    return p;
  }
};

TEST_F(ClipboardCopyTest, NothingPointedAtLeavesTheClipboard) {
  copySelectedTextToClipboard();
  EXPECT_EQ(kitGetClipboardText(), "untouched");
}

TEST_F(ClipboardCopyTest, TheChoiceRowComesFirst) {
  // The row holds the escaped backslash sequence, which the expected result shows as a plain
  // backslash.
  screenState.choiceOptionTexts[2] = "Third \x01\x02\x01 row";
  screenState.systemValue20 = 2;
  pictureList.pictures.push_back(textPicture(1, "picture", 0, 0));
  copySelectedTextToClipboard();
  EXPECT_EQ(kitGetClipboardText(), "Third \\ row");
}

TEST_F(ClipboardCopyTest, TheTopmostVisibleTextPictureUnderTheMouse) {
  pictureList.pictures.push_back(textPicture(1, "lower", 0, 0));
  // At mouse (60, 10) pictures 1 and 2 both cover the point, and the later one in the list, 2,
  // wins; at x 20 only picture 1 does.
  pictureList.pictures.push_back(textPicture(2, "upper", 50, 0));
  Picture hidden = textPicture(3, "hidden", 0, 0);
  // Comes last in the list and covers both points, yet with opacity 0 it is never copied.
  hidden.lastDrawnOpacity = 0;
  pictureList.pictures.push_back(hidden);
  inputState.mouseX = 60;
  inputState.mouseY = 10;
  copySelectedTextToClipboard();
  EXPECT_EQ(kitGetClipboardText(), "upper");
  inputState.mouseX = 20;
  copySelectedTextToClipboard();
  EXPECT_EQ(kitGetClipboardText(), "lower");
  // Off every picture, and with the settings off, nothing changes.
  inputState.mouseX = 500;
  copySelectedTextToClipboard();
  EXPECT_EQ(kitGetClipboardText(), "lower");
  inputState.mouseX = 60;
  // With clipBoardUse off nothing is copied, even though the F2 setting is still on.
  gameIniSettings.clipBoardUse = 0;
  copySelectedTextToClipboard();
  EXPECT_EQ(kitGetClipboardText(), "lower");
}

TEST_F(ClipboardCopyTest, AnEmptyTextIsRefused) {
  EXPECT_FALSE(copyTextToClipboard(""));
  EXPECT_TRUE(copyTextToClipboard("text"));
  EXPECT_EQ(kitGetClipboardText(), "text");
}

}  // namespace
