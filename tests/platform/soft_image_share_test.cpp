// A graph made from a soft image shares the image's pixels until either
// side is written: the screen capture then costs one copy of the screen,
// not two. Every way of writing either side must leave the other as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics_fixture.h"
#include "platform/graph_filter.h"
#include "platform/image_codec.h"

namespace {

namespace fs = std::filesystem;

class SoftImageShareTest : public GraphicsTest {
 protected:
  static uint32_t pattern(int x, int y) { return 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 20) << 8 | 7u; }

  static void paintScreen(uint32_t (*colour)(int, int)) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) kitSetGraphPixel(-2, x, y, colour(x, y));
  }
  static std::vector<uint32_t> softPixels(int32_t soft) {
    std::vector<uint32_t> out;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) out.push_back(kitGetSoftImagePixel(soft, x, y));
    return out;
  }
  // Read by drawing, which takes no view for writing.
  static std::vector<uint32_t> graphPixels(int32_t graph) {
    kitSetDrawTarget(-2);
    kitSetBlendMode(0, 255);
    kitClearDrawTarget();
    kitDrawGraph(0, 0, graph, 0);
    return screen();
  }
  static std::vector<uint32_t> patternPixels() {
    std::vector<uint32_t> out;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) out.push_back(pattern(x, y));
    return out;
  }
};

TEST_F(SoftImageShareTest, CaptureGraphSharesTheImagesPixelsUntilWritten) {
  paintScreen(pattern);
  const int32_t soft = kitMakeSoftImageOfScreen(kW, kH);
  const int32_t graph = kitCreateGraphFromSoftImage(soft);
  ASSERT_GT(graph, 0);
  EXPECT_TRUE(kitSoftImageSharesPixels(soft));
  EXPECT_EQ(graphPixels(graph), patternPixels());
  EXPECT_TRUE(kitSoftImageSharesPixels(soft)) << "drawing from the graph is no write";
  EXPECT_EQ(softPixels(soft), patternPixels());

  // Released graph: the image's pixels are its own again and lent again
  // to the next graph.
  kitReleaseHandle(graph);
  EXPECT_FALSE(kitSoftImageSharesPixels(soft));
  const int32_t again = kitCreateGraphFromSoftImage(soft);
  EXPECT_TRUE(kitSoftImageSharesPixels(soft));
  // A second graph while the first lives gets its own copy: the two are
  // independent graphs.
  const int32_t second = kitCreateGraphFromSoftImage(soft);
  kitSetGraphPixel(second, 1, 1, 0xFF123456u);
  EXPECT_EQ(graphPixels(again), patternPixels());
  EXPECT_EQ(softPixels(soft), patternPixels());
  EXPECT_TRUE(kitSoftImageSharesPixels(soft));
}

// Each way a graph's store is written, on the graph made from the image
// or on a view cut from it: the image keeps the pixels it had.
TEST_F(SoftImageShareTest, WritingTheGraphLeavesTheImage) {
  const fs::path png = fs::temp_directory_path() / ("kova_soft_share_" + std::to_string(::getpid()) + ".png");
  {
    std::vector<uint32_t> px(static_cast<size_t>(kW) * kH, 0xFF00FF00u);
    std::vector<uint8_t> file;
    ASSERT_TRUE(kitEncodePng(px.data(), kW, kH, kW, false, 6, file));
    ASSERT_TRUE(kitWriteWholeFile(png.string(), file));
  }
  struct Case {
    const char* name;
    std::function<void(int32_t graph)> write;
  };
  const Case cases[] = {
      {"pixel set", [](int32_t g) { kitSetGraphPixel(g, 2, 3, 0xFF0000FFu); }},
      {"filter", [](int32_t g) { kitFilterGraph(g, kKitFilterInvert, 0, 0, 0, 0, 0); }},
      {"reload from file", [&](int32_t g) { ASSERT_EQ(kitReloadGraph(png.string(), g), 0); }},
      {"screen copied in",
       [](int32_t g) {
         fillScreen(0xFF202020u);
         kitCopyScreenToGraph(0, 0, kW, kH, g);
       }},
      {"derived view written",
       [](int32_t g) {
         const int32_t part = kitDeriveGraph(1, 1, 4, 4, g);
         kitSetGraphPixel(part, 0, 0, 0xFFFFFFFFu);
       }},
      {"view taken", [](int32_t g) {
         KitView v;
         ASSERT_TRUE(kitGraphView(g, v));
         v.row(0)[0] = 0xFF010203u;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    paintScreen(pattern);
    const int32_t soft = kitMakeSoftImageOfScreen(kW, kH);
    const int32_t graph = kitCreateGraphFromSoftImage(soft);
    ASSERT_TRUE(kitSoftImageSharesPixels(soft));
    c.write(graph);
    EXPECT_FALSE(kitSoftImageSharesPixels(soft));
    EXPECT_NE(graphPixels(graph), patternPixels()) << "the write reached the graph";
    EXPECT_EQ(softPixels(soft), patternPixels());
    // Made again, the graph shows the image as it was captured.
    kitDeleteAllGraphs();
    EXPECT_EQ(graphPixels(kitCreateGraphFromSoftImage(soft)), patternPixels());
    kitDeleteAllGraphs();
    kitDeleteSoftImage(soft);
  }
  std::remove(png.string().c_str());
}

TEST_F(SoftImageShareTest, WritingTheImageLeavesTheGraph) {
  paintScreen(pattern);
  const int32_t soft = kitMakeSoftImageOfScreen(kW, kH);
  const int32_t graph = kitCreateGraphFromSoftImage(soft);
  const int32_t part = kitDeriveGraph(0, 0, kW, kH, graph);
  ASSERT_TRUE(kitSoftImageSharesPixels(soft));
  fillScreen(0xFF405060u);
  ASSERT_EQ(kitCopyScreenToSoftImage(0, 0, 3, 2, soft), 0);  // a corner only
  EXPECT_FALSE(kitSoftImageSharesPixels(soft));
  EXPECT_EQ(graphPixels(graph), patternPixels());
  EXPECT_EQ(graphPixels(part), patternPixels());
  std::vector<uint32_t> expected = patternPixels();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) expected[static_cast<size_t>(y) * kW + x] = 0xFF405060u;
  EXPECT_EQ(softPixels(soft), expected);
}

// The image deleted first: the graph keeps the pixels and stays writable.
TEST_F(SoftImageShareTest, GraphOutlivesTheImage) {
  paintScreen(pattern);
  const int32_t soft = kitMakeSoftImageOfScreen(kW, kH);
  const int32_t graph = kitCreateGraphFromSoftImage(soft);
  ASSERT_EQ(kitDeleteSoftImage(soft), 0);
  EXPECT_EQ(graphPixels(graph), patternPixels());
  EXPECT_EQ(kitSetGraphPixel(graph, 0, 0, 0xFF112233u), 0);
  EXPECT_EQ(kitGetGraphPixel(graph, 0, 0), 0xFF112233u);
  kitDeleteAllSoftImages();
}

// A capture of a target with alpha: the graph ignores the alpha the image
// keeps, so the two hold different pixels and cannot share them.
TEST_F(SoftImageShareTest, ImageWithAlphaIsCopied) {
  const int32_t target = kitMakeDrawableGraph(kW, kH, 1);
  kitSetDrawTarget(target);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) kitSetGraphPixel(target, x, y, 0x80000000u | (pattern(x, y) & 0xFFFFFFu));
  const int32_t soft = kitMakeSoftImageOfScreen(kW, kH);
  kitSetDrawTarget(-2);
  const int32_t graph = kitCreateGraphFromSoftImage(soft);
  EXPECT_FALSE(kitSoftImageSharesPixels(soft));
  EXPECT_EQ(kitGetSoftImagePixel(soft, 3, 2), 0x80000000u | (pattern(3, 2) & 0xFFFFFFu));
  EXPECT_EQ(kitGetGraphPixel(graph, 3, 2), pattern(3, 2));
}

}  // namespace
