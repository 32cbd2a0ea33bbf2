// A decode of the very bytes a released graph was decoded from takes that
// graph's pixels, unwritten and held by nothing else; any other decode
// decodes, and what is kept stays small.

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "graphics_fixture.h"
#include "platform/draw_batch.h"
#include "platform/draw_views.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/image_codec.h"
#include "platform/kept_images.h"
#include "platform/pixels.h"
#include "movie_fixtures.h"

namespace {

// A mark no decode leaves on a store: a graph that carries it got the
// store of the graph marked before.
constexpr uint32_t kMark = 0x5EED5EEDu;

// Stores the mark in the pixel store's premultiplied block, so it follows the store to whichever
// graph receives it rather than staying with the handle.
void mark(int32_t graph) {
  KitPixels& p = *kitGraphOf(graph)->pixels;
  p.premultiplied = std::make_unique<KitPixels::Premultiplied>();
  p.premultiplied->changes = kMark;
}

// Checks that the block exists before reading it.
bool marked(int32_t graph) {
  const KitPixels& p = *kitGraphOf(graph)->pixels;
  return p.premultiplied && p.premultiplied->changes == kMark;
}

// A PNG of a pattern picked by `seed`.
std::vector<uint8_t> png(int w, int h, uint32_t seed, bool alpha = true) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < px.size(); ++i) {
    // Alpha is 0 on every fifth pixel, else 128 on every third, else 255 (i = 0 gives 0, i = 3
    // gives 128, i = 1 gives 255); colours come from a multiplicative hash of the index offset by
    // the seed, so each seed gives different pixels.
    const uint32_t a = alpha ? (i % 5 == 0 ? 0u : i % 3 == 0 ? 128u : 255u) : 255u;
    px[i] = (a << 24) | ((static_cast<uint32_t>(i) * 2654435761u + seed * 40503u) & 0xFFFFFFu);
  }
  std::vector<uint8_t> out;
  EXPECT_TRUE(kitEncodePng(px.data(), w, h, w, alpha, 6, out));
  return out;
}

struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  // Defaulted equality compares the size and every pixel.
  bool operator==(const Shot&) const = default;
};

// Read without a view for writing, which would count as a change.
Shot shotOf(int32_t graph) {
  Shot s;
  // Pending draws are flushed first so the shot sees every earlier write.
  kitFlushDraws();
  KitView v;
  const KitGraph* g = kitGraphOf(graph);
  if (!g || !kitViewOfGraph(*g, v)) {
    ADD_FAILURE() << "no pixels";
    return s;
  }
  s.width = v.width;
  s.height = v.height;
  for (int y = 0; y < v.height; ++y) s.pixels.insert(s.pixels.end(), v.row(y), v.row(y) + v.width);
  return s;
}

// A 24-bit BMP: images of one size give files of one length.
std::vector<uint8_t> bmp(int w, int h, uint32_t seed) {
  std::vector<uint8_t> f = bmp24Blank(w, h);
  const int rowBytes = bmp24RowBytes(w);
  // Each row's pixel bytes get a pattern mixed with the seed; the padding from bmp24RowBytes is
  // left as bmp24Blank made it, so the length depends only on the size.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 3; ++x)
      f[54 + static_cast<size_t>(y) * rowBytes + x] = static_cast<uint8_t>((x * 31 + y * 17) ^ seed);
  return f;
}

struct Decode {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> alphaBytes;
  int reverse = 0;
  // An empty alpha file is passed as a null pointer.
  int32_t load() const {
    return kitCreateGraphFromMemory(bytes.data(), bytes.size(), alphaBytes.empty() ? nullptr : alphaBytes.data(),
                                    alphaBytes.size(), 1, reverse);
  }
};

// What a decode gives with nothing kept.
Shot freshDecode(const Decode& d) {
  // Kept stores are dropped before and after, so the reference comes from a real decode and
  // nothing is left kept for the caller.
  kitDropKeptImages();
  const int32_t g = d.load();
  Shot s;
  if (g > 0) s = shotOf(g);
  kitReleaseHandle(g);
  kitDropKeptImages();
  return s;
}

class GraphKeptImageTest : public GraphicsTest {
 protected:
  // Kept images are dropped at both ends so no store carries over between tests.
  void SetUp() override {
    GraphicsTest::SetUp();
    kitDropKeptImages();
  }
  void TearDown() override {
    GraphicsTest::TearDown();
    kitDropKeptImages();
  }
};

TEST_F(GraphKeptImageTest, DecodingAReleasedImageAgainTakesItsPixelsAsTheyWere) {
  struct Case {
    const char* name;
    Decode decode;
    bool deleteAll;  // released with every graph, as a load releases them
  };
  const Case cases[] = {
      {"with alpha", {png(19, 7, 1), {}, 0}, false},
      {"without alpha", {png(8, 13, 2, false), {}, 0}, false},
      {"mirrored", {png(9, 6, 3), {}, 1}, false},
      {"with an alpha file", {png(10, 4, 4, false), png(10, 4, 5, false), 0}, false},
      {"every graph released", {png(33, 21, 6), {}, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shot fresh = freshDecode(c.decode);
    for (int round = 0; round < 3; ++round) {
      const int32_t first = c.decode.load();
      ASSERT_GT(first, 0);
      // Round 0 decodes anew; in later rounds the first load takes the store released as `again`
      // in the round before, which still carries the mark.
      EXPECT_EQ(marked(first), round > 0);
      mark(first);
      const bool alpha = kitGraphOf(first)->hasAlpha;
      // Either path releases the graph, and both must leave its store kept.
      if (c.deleteAll)
        kitDeleteAllGraphs();
      else
        kitReleaseHandle(first);
      const int32_t again = c.decode.load();
      ASSERT_GT(again, 0);
      EXPECT_TRUE(marked(again));
      EXPECT_EQ(kitGraphOf(again)->hasAlpha, alpha);
      // The taken store must equal a fresh decode, with the same alpha and mirroring.
      EXPECT_TRUE(shotOf(again) == fresh);
      kitReleaseHandle(again);
    }
  }
}

TEST_F(GraphKeptImageTest, AStoreWrittenSinceItsDecodeIsNeverHandedOn) {
  const Decode decode{png(12, 9, 7), {}, 0};
  const std::vector<uint8_t> other = png(12, 9, 8);
  struct Case {
    const char* name;
    std::function<void(int32_t)> write;
  };
  const Case cases[] = {
      {"a pixel set", [](int32_t g) { kitSetGraphPixel(g, 3, 2, 0xFF123456u); }},
      {"a pixel set to what it was", [](int32_t g) { kitSetGraphPixel(g, 0, 0, kitGetGraphPixel(g, 0, 0)); }},
      {"a view taken for writing", [](int32_t g) {
         KitView v;
         ASSERT_TRUE(kitGraphView(g, v));
         v.row(1)[1] = 0xFF00FF00u;
       }},
      {"refilled from other bytes",
       [&](int32_t g) { EXPECT_EQ(kitRecreateGraphFromMemory(other.data(), other.size(), g), 0); }},
      {"refilled from its own bytes", [&](int32_t g) {
         EXPECT_EQ(kitRecreateGraphFromMemory(decode.bytes.data(), decode.bytes.size(), g), 0);
       }},
      {"written through a view cut from it", [](int32_t g) {
         const int32_t view = kitDeriveGraph(2, 2, 4, 4, g);
         kitSetGraphPixel(view, 0, 0, 0xFF0000FFu);
         kitReleaseHandle(view);
       }},
  };
  const Shot fresh = freshDecode(decode);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t g = decode.load();
    mark(g);
    c.write(g);
    kitReleaseHandle(g);
    const int32_t again = decode.load();
    // A written store is not handed on, and the new decode still matches the fresh one.
    EXPECT_FALSE(marked(again));
    EXPECT_TRUE(shotOf(again) == fresh);
    kitReleaseHandle(again);
    // Dropped on each case so the next starts with nothing kept.
    kitDropKeptImages();
  }
}

TEST_F(GraphKeptImageTest, AStoreStillHeldIsNeverShared) {
  const Decode decode{png(16, 8, 9), {}, 0};
  const Shot fresh = freshDecode(decode);

  // A view cut from the graph outlives it.
  const int32_t g = decode.load();
  // The derived view keeps the store in use after g is released, so the next decode must not take
  // it; writing to `again` must leave the view equal to the fresh decode.
  const int32_t view = kitDeriveGraph(0, 0, 16, 8, g);
  mark(g);
  kitReleaseHandle(g);
  const int32_t again = decode.load();
  EXPECT_FALSE(marked(again));
  EXPECT_NE(kitGraphOf(again)->pixels, kitGraphOf(view)->pixels);
  kitSetGraphPixel(again, 0, 0, 0xFF010203u);
  EXPECT_TRUE(shotOf(view) == fresh);
  kitReleaseHandle(again);
  kitReleaseHandle(view);

  // A kept store goes to one decode only; the next decodes anew.
  kitDropKeptImages();
  const int32_t first = decode.load();
  mark(first);
  kitReleaseHandle(first);
  // Only the first decode after the release takes the kept store; the second decodes anew into its
  // own store.
  const int32_t taker = decode.load();
  const int32_t second = decode.load();
  EXPECT_TRUE(marked(taker));
  EXPECT_FALSE(marked(second));
  EXPECT_NE(kitGraphOf(taker)->pixels, kitGraphOf(second)->pixels);
  EXPECT_TRUE(shotOf(second) == fresh);
}

TEST_F(GraphKeptImageTest, OnlyTheSameBytesAndOptionsMatch) {
  const std::vector<uint8_t> a = bmp(10, 10, 10);
  const std::vector<uint8_t> b = bmp(10, 10, 11);
  // BMP length depends only on the size, so a and b differ in content but not in length.
  ASSERT_EQ(a.size(), b.size());
  std::vector<uint8_t> onePixelOff = a;
  // Flips the low bit of one byte near the end of the pixel data.
  onePixelOff[onePixelOff.size() - 7] ^= 1;
  std::vector<uint8_t> longer = a;
  longer.push_back(0);
  const std::vector<uint8_t> alphaFile = png(10, 10, 12, false);
  const Decode kept{a, {}, 0};
  struct Case {
    const char* name;
    Decode decode;
  };
  const Case cases[] = {
      {"another image of the same length", {b, {}, 0}},
      {"one pixel changed", {onePixelOff, {}, 0}},
      {"a byte more", {longer, {}, 0}},
      {"mirrored", {a, {}, 1}},
      {"with an alpha file", {a, alphaFile, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shot fresh = freshDecode(c.decode);
    const int32_t g = kept.load();
    mark(g);
    kitReleaseHandle(g);
    const int32_t other = c.decode.load();
    // A variant that decodes to nothing must be refused just as it is with nothing kept.
    if (fresh.width > 0) {
      ASSERT_GT(other, 0);
      EXPECT_FALSE(marked(other));
      EXPECT_TRUE(shotOf(other) == fresh);
    } else {
      EXPECT_EQ(other, -1);  // refused as damaged, as it is with nothing kept
    }
    kitReleaseHandle(other);
    // The kept one is still there for its own bytes.
    const int32_t same = kept.load();
    EXPECT_TRUE(marked(same));
    kitReleaseHandle(same);
    kitDropKeptImages();
  }
}

TEST_F(GraphKeptImageTest, WhatIsKeptStaysWithinItsBounds) {
  // Many pictures shown and erased in turn: only the latest few are kept.
  std::vector<Decode> pictures;
  // Forty 128x96 pictures are loaded, marked and released in turn; after each release every count
  // must stay within its limit.
  for (uint32_t i = 0; i < 40; ++i) pictures.push_back({png(128, 96, 100 + i), {}, 0});
  for (const Decode& d : pictures) {
    const int32_t g = d.load();
    mark(g);
    kitReleaseHandle(g);
    const KitKeptImageCounts counts = kitKeptImageCounts();
    EXPECT_LE(counts.entries, kKitKeptImageEntries);
    EXPECT_LE(counts.pixelBytes, kKitKeptImagePixelBytes);
    EXPECT_LE(counts.fileBytes, kKitKeptImageFileBytes);
  }
  // The latest picture is still kept, while the oldest has been evicted.
  const int32_t latest = pictures.back().load();
  const int32_t oldest = pictures.front().load();
  EXPECT_TRUE(marked(latest));
  EXPECT_FALSE(marked(oldest));
  kitDeleteAllGraphs();

  // A picture too large to keep is let go.
  kitDropKeptImages();
  Decode large;
  const std::vector<uint32_t> grey(1024 * 1024, 0xFF808080u);
  // A 1024x1024 picture is beyond what may be kept, so its release leaves no entry and no pixel
  // bytes.
  ASSERT_TRUE(kitEncodePng(grey.data(), 1024, 1024, 1024, false, 1, large.bytes));
  const int32_t big = large.load();
  mark(big);
  kitReleaseHandle(big);
  EXPECT_EQ(kitKeptImageCounts().entries, 0);
  EXPECT_EQ(kitKeptImageCounts().pixelBytes, 0);

  // Copies of file bytes for graphs alive now are bounded too.
  std::vector<int32_t> alive;
  // With forty graphs alive at once the copies of their file bytes stay capped, and fall to 0 once
  // every graph is deleted and kept images are dropped.
  for (const Decode& d : pictures) alive.push_back(d.load());
  EXPECT_LE(kitKeptImageCounts().liveFileBytes, kKitKeepableFileBytes);
  kitDeleteAllGraphs();
  kitDropKeptImages();
  EXPECT_EQ(kitKeptImageCounts().liveFileBytes, 0);
}

TEST_F(GraphKeptImageTest, MoviesTakeNoPart) {
  const std::vector<uint8_t> clip = fourFrameClip(false);
  const KitKeptImageCounts before = kitKeptImageCounts();
  for (int round = 0; round < 2; ++round) {
    // A movie decoded from memory adds nothing to the live file bytes, and after its releases
    // nothing is kept and no kept store was taken.
    const int32_t movie = kitCreateGraphFromMemory(clip.data(), clip.size());
    ASSERT_GT(movie, 0);
    EXPECT_EQ(kitKeptImageCounts().liveFileBytes, before.liveFileBytes);
    kitReleaseHandle(movie);
  }
  const KitKeptImageCounts after = kitKeptImageCounts();
  EXPECT_EQ(after.entries, 0);
  EXPECT_EQ(after.taken, before.taken);
}

}  // namespace
