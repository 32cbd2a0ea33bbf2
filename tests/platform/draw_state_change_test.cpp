// Draws keep the kernels they were last given until the draw state
// changes. After every kind of change the next draw must blend as a thread
// that never drew before blends under the same state.

#include <functional>
#include <thread>

#include "graphics_fixture.h"
#include "platform/blend.h"

namespace {

struct StateChange {
  const char* name;
  std::function<void(int32_t source)> change;
  int32_t transparent = 1;
};

class DrawStateChangeTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    kitSetDrawThreads(1);
    source_ = image(2, 2, {0x80C06020u, 0xFF3070F0u, 0x40FFFFFFu, 0x00102030u});
    fillScreen(0xFF204080u);
  }
  void TearDown() override {
    kitSetReferenceDrawing(false);
    kitSetDrawThreads(0);
    GraphicsTest::TearDown();
  }

  std::vector<uint32_t> block(int x, int y) { return {at(x, y), at(x + 1, y), at(x, y + 1), at(x + 1, y + 1)}; }

  int32_t source_ = -1;
};

TEST_F(DrawStateChangeTest, TheDrawAfterAChangeUsesTheNewState) {
  const StateChange changes[] = {
      {"blend mode", [](int32_t) { kitSetBlendMode(2, 255); }},
      {"blend parameter", [](int32_t) { kitSetBlendMode(1, 90); }},
      {"mode and back",
       [](int32_t source) {
         kitSetBlendMode(3, 200);
         kitDrawGraph(12, 8, source, 1);
         kitSetBlendMode(1, 255);
       }},
      {"brightness", [](int32_t) { kitSetDrawBrightness(40, 255, 128); }},
      {"mask screen made and closed",
       [](int32_t) {
         kitCreateMaskScreen();
         kitFillMaskScreen(1);
       }},
      {"mask screen switched off",
       [](int32_t source) {
         kitCreateMaskScreen();
         kitFillMaskScreen(1);
         kitDrawGraph(12, 8, source, 1);
         kitEnableMaskScreen(0);
       }},
      {"reference drawing", [](int32_t) { kitSetReferenceDrawing(true); }},
      {"source alpha ignored", [](int32_t) {}, 0},
  };
  int x = 0;
  for (const StateChange& c : changes) {
    SCOPED_TRACE(c.name);
    kitSetBlendMode(1, 255);
    kitSetDrawBrightness(255, 255, 255);
    kitDrawGraph(14, 10, source_, 1);  // gives this thread its kernels for the old state
    c.change(source_);
    kitDrawGraph(x, 0, source_, c.transparent);
    // A thread of its own has no kernels picked yet.
    std::thread fresh([&] { kitDrawGraph(x, 4, source_, c.transparent); });
    fresh.join();
    EXPECT_EQ(block(x, 0), block(x, 4));
    kitDeleteMaskScreen();
    kitSetReferenceDrawing(false);
    x += 2;
  }
}

// A target of its own alpha takes other kernels than the back buffer; going
// from one to the other between draws must switch them.
TEST_F(DrawStateChangeTest, AChangeOfTargetSwitchesTheKernels) {
  const int32_t canvas = kitMakeDrawableGraph(4, 4, 1);
  kitSetBlendMode(1, 200);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(kitSetDrawTarget(canvas), 0);
    kitDrawGraph(0, 0, source_, 1);
    ASSERT_EQ(kitSetDrawTarget(-2), 0);
    kitDrawGraph(4 * round, 0, source_, 1);
  }
  std::thread fresh([&] {
    kitSetDrawTarget(-2);
    kitDrawGraph(0, 4, source_, 1);
  });
  fresh.join();
  EXPECT_EQ(block(4, 0), block(0, 4));
  // Drawn into with the kernels that keep the canvas's own alpha.
  const uint32_t alpha = kitGetGraphPixel(canvas, 1, 0) >> 24;
  EXPECT_GT(alpha, 0u);
  EXPECT_LT(alpha, 255u);
}

}  // namespace
