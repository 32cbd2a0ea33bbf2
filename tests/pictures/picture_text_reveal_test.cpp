// A text picture's reveal from frame to frame: the update advances it at
// the picture-text speed by the frame's ticks, the draw shows what is
// revealed, and a key wait in the text holds it until decide is pushed.

#include <gtest/gtest.h>

#include <string>

#include "core/embedded_blocks.h"
#include "pictures/picture_draw.h"
#include "pictures/picture_mouse_over.h"
#include "pictures/picture_properties.h"
#include "pictures/picture_text_support.h"
#include "pictures/picture_update.h"
#include "state/input_state.h"

namespace {

class TextRevealTest : public PictureTextTest {
 protected:
  void TearDown() override {
    inputState.decidePushed = 0;
    PictureTextTest::TearDown();
  }

  // One frame as the frame body runs it: update, then draw. The glyphs the
  // draw showed, joined.
  static std::string frame(Picture& p) {
    updatePicture(p);
    recorder().draws.clear();
    drawPicture(p, 1);
    std::string shown;
    for (const Draw& d : recorder().texts()) shown += d.text;
    return shown;
  }
};

TEST_F(TextRevealTest, TheRevealFollowsTheDisplaySpeedAtEveryFrameRate) {
  struct Case {
    const char* what;
    int32_t frameUnit;
    int32_t speed;  // system variable 11
    std::string text;
    int frames;
    std::string shown;
  };
  const Case cases[] = {
      {"one per tick at 60 frames", 1, 30, "abcdefgh", 3, "abc"},
      {"two per frame at 30 frames", 2, 30, "abcdefgh", 3, "abcdef"},
      {"half the speed at 30 frames", 2, 15, "abcdefgh", 3, "abc"},
      {"longer characters cost two", 1, 30, "日本語です", 4, "日本"},
      {"the default shows all at once", 1, 1000000, "abcdefgh", 1, "abcdefgh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearAll();
    frameUnit = c.frameUnit;
    systemState.systemValue11 = c.speed;
    Picture& p = addPicture(1);
    TextShowArguments show;
    show.text = c.text;
    show.on(p);
    std::string shown;
    for (int i = 0; i < c.frames; ++i) shown = frame(p);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(p.textRenderer.previousProgress, p.textRenderer.progress - c.frameUnit * c.speed / 30.0);
  }
}

TEST_F(TextRevealTest, AKeyWaitHoldsTheRevealUntilDecideIsPushed) {
  systemState.systemValue11 = 30;
  Picture& p = addPicture(1);
  TextShowArguments show;
  show.text = "ab" + block(kBlockKeyWait) + "cd";
  show.on(p);
  std::string shown;
  for (int i = 0; i < 3; ++i) shown = frame(p);
  EXPECT_EQ(shown, "ab");
  ASSERT_TRUE(p.textRenderer.keyWaitPending);
  const double held = p.textRenderer.progress;

  for (int i = 0; i < 10; ++i) EXPECT_EQ(frame(p), "ab");
  EXPECT_EQ(p.textRenderer.progress, held);

  inputState.decidePushed = 1;
  frame(p);
  EXPECT_FALSE(p.textRenderer.keyWaitPending);
  EXPECT_EQ(p.textRenderer.progress, held) << "the frame that releases the wait reveals nothing yet";
  inputState.decidePushed = 0;
  for (int i = 0; i < 5; ++i) shown = frame(p);
  EXPECT_EQ(shown, "abcd");
  EXPECT_GT(p.textRenderer.progress, held);
}

TEST_F(TextRevealTest, PropertiesReadTheRevealTheSizeAndTheBoxOfTheText) {
  systemState.systemValue11 = 30;
  Picture& p = addPicture(1);
  TextShowArguments show;
  show.text = "abcd";
  show.x = 50;
  show.y = 40;
  show.on(p);
  // The measured text: four glyphs of 12 in a 24-pixel line.
  EXPECT_EQ(getPictureProperty(p, 2), 48);
  EXPECT_EQ(getPictureProperty(p, 3), 24);
  frame(p);
  EXPECT_EQ(getPictureProperty(p, 10), 0);
  for (int i = 0; i < 3; ++i) frame(p);
  EXPECT_EQ(getPictureProperty(p, 10), 1) << "the last character is revealed";

  struct Case {
    int32_t x, y;
    bool over;
  };
  for (const Case c : {Case{50, 40, true}, Case{97, 63, true}, Case{99, 50, false}, Case{60, 65, false},
                       Case{49, 50, false}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(isPointOverPicture(p, c.x, c.y), c.over);
  }
}

}  // namespace
