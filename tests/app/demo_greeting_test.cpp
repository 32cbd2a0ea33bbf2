// The demo game greets at start: its message with the three-row choice
// under it are up after the first second of play.

#include <gtest/gtest.h>

#include "app/player_run_fixture.h"
#include "state/screen_state.h"

namespace {

TEST_F(PlayerRunTest, DemoGreetsWithAMessageAndAThreeRowChoice) {
  writeGame();
  ASSERT_EQ(run({}, 60), 0) << messages_;
  EXPECT_EQ(screenState.systemText3, "Welcome to the demo game!\nPick an answer above.");
  EXPECT_EQ(screenState.systemValue12, 1);  // the message shows
  EXPECT_EQ(screenState.choiceOptionTexts[0], "Say hello");
  EXPECT_EQ(screenState.choiceOptionTexts[2], "Leave");
  EXPECT_EQ(screenState.choiceRowCount, 3);
  EXPECT_EQ(screenState.systemValue20, 0);  // the choice is open on its first row
}

}  // namespace
