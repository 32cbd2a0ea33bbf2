// A graph with alpha whose pixels are all opaque draws by the faster forms
// for graphs without alpha; whatever changes its pixels afterwards must
// make its draws honour the new alpha again.

#include <functional>

#include "graphics_fixture.h"
#include "platform/blend.h"
#include "platform/image_codec.h"
#include "platform/opaque_colours.h"

namespace {

class GraphOpaqueTest : public GraphicsTest {
 protected:
  void TearDown() override {
    kitSetDrawThreads(0);
    GraphicsTest::TearDown();
  }
};

TEST_F(GraphOpaqueTest, ChangesAfterAnOpaqueDrawAreHonoured) {
  struct Change {
    const char* name;
    bool drawable;
    std::function<void(int32_t graph)> make;  // leaves (3, 3) of the graph transparent
  };
  const Change changes[] = {
      {"pixel set", false, [](int32_t g) { kitSetGraphPixel(g, 3, 3, 0x00FFFFFFu); }},
      {"cleared as the target", true,
       [](int32_t g) {
         kitSetDrawTarget(g);
         kitClearDrawTarget(3, 3, 4, 4);
         kitSetDrawTarget(-2);
       }},
      {"written through a view", false,
       [](int32_t g) {
         KitView v;
         ASSERT_TRUE(kitGraphView(g, v));
         v.row(3)[3] = 0x00123456u;
       }},
      {"refilled", false,
       [](int32_t g) {
         std::vector<uint32_t> px(16 * 16, kOpaqueGreen);
         px[3 * 16 + 3] = 0;
         std::vector<uint8_t> png;
         ASSERT_TRUE(kitEncodePng(px.data(), 16, 16, 16, true, 6, png));
         ASSERT_EQ(kitRecreateGraphFromMemory(png.data(), png.size(), g), 0);
       }},
  };
  for (int threads : {1, 3})
    for (const Change& c : changes)
      for (bool derived : {false, true}) {
        SCOPED_TRACE(::testing::Message() << c.name << ", " << threads << " threads, derived " << derived);
        kitSetDrawThreads(threads);
        // Filled by drawing, or made opaque from the start.
        int32_t g = -1;
        if (c.drawable) {
          g = kitMakeDrawableGraph(16, 16, 1);
          kitSetDrawTarget(g);
          kitDrawBox(0, 0, 16, 16, kOpaqueGreen, 1);
          kitSetDrawTarget(-2);
        } else {
          g = image(16, 16, std::vector<uint32_t>(16 * 16, kOpaqueGreen), true);
        }
        const int32_t drawn = derived ? kitDeriveGraph(1, 1, 10, 10, g) : g;
        const int spot = derived ? 2 : 3;  // where the graph's (3, 3) lands
        kitClearDrawTarget();
        kitDrawGraph(0, 0, drawn, 1);
        kitDrawGraphRotated(8.0 + (derived ? -3 : 0), 8.0 + (derived ? -3 : 0), 1.0, 0.0, drawn, 1);
        ASSERT_EQ(at(spot, spot), 0x00FF00u);
        c.make(g);
        kitClearDrawTarget();
        kitDrawGraph(0, 0, drawn, 1);
        EXPECT_EQ(at(spot, spot), 0u) << "unscaled";
        EXPECT_EQ(at(spot + 1, spot), 0x00FF00u);
        kitClearDrawTarget();
        kitDrawGraphRotated(derived ? 5.0 : 8.0, derived ? 5.0 : 8.0, 1.0, 0.0, drawn, 1);
        EXPECT_EQ(at(spot, spot), 0u) << "through the sampling";
        kitDeleteAllGraphs();
      }
}

// Alpha 255 throughout draws the same with the alpha tests as without:
// a view of opaque pixels in a store that also holds a translucent one
// takes the forms that honour alpha, a graph without alpha the others.
TEST_F(GraphOpaqueTest, OpaquePixelsDrawTheSameWithAndWithoutTheAlphaTests) {
  std::vector<uint32_t> px(9 * 7), store(10 * 7);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x030507u);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) store[static_cast<size_t>(y) * 10 + x] = px[static_cast<size_t>(y) * 9 + x];
  store[9] = 0x80FFFFFFu;  // outside the view
  const int32_t opaqueView = kitDeriveGraph(0, 0, 9, 7, image(10, 7, store, true));
  const int32_t without = image(9, 7, px, false);
  for (int mode : {0, 1, 2, 3, 4, 10, 11})
    for (int filter : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << ", filter " << filter);
      kitSetBlendMode(mode, 170);
      kitSetDrawBrightness(255, 200, 255);
      kitSetDrawFilter(filter);
      auto draw = [&](int32_t g) {
        fillScreen(0xFF406080u);
        kitDrawGraph(1, 1, g, 1);
        kitDrawGraphRotated(9.5, 6.25, 1.3, 0.4, g, 1);
        kitDrawGraphStretched(2, 3, 15, 11, g, 1);
        return screen();
      };
      EXPECT_EQ(draw(opaqueView), draw(without));
    }
}

}  // namespace
