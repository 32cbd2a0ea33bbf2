// Graph draws recorded for the drawing threads and replayed band by band
// must give the very pixels of drawing each at once on one thread, whatever
// the number of bands and threads, and everything that reads or changes
// pixels between draws must see the draws made before it.

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "graphics_fixture.h"
#include "platform/blend.h"
#include "platform/draw_batch.h"
#include "platform/handles.h"
#include "platform/image_codec.h"
#include "platform/thread_start.h"

namespace {

constexpr int kFrameW = 320;
constexpr int kFrameH = 200;

std::vector<uint32_t> screenPixels() {
  KitView v;
  EXPECT_TRUE(kitGraphView(-2, v));
  std::vector<uint32_t> out;
  for (int y = 0; y < v.height; ++y) out.insert(out.end(), v.row(y), v.row(y) + v.width);
  return out;
}

class DrawBatchTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    kitSetScreenMode(kFrameW, kFrameH, 32, 60);
  }
  void TearDown() override {
    kitSetDrawBands(0);
    kitSetFlushPieceWork(0);
    kitSetDrawThreads(0);
    GraphicsTest::TearDown();
  }

  // A frame of many draws of every recorded kind, with reads, writes and
  // other drawing in between that must see what came before.
  void drawFrame() {
    std::mt19937 rng(99);
    kitSetDrawTarget(-2);
    kitClearDrawTarget();
    const int32_t sheet = noiseGraph(rng, 64, 64, true);
    const int32_t opaque = noiseGraph(rng, 48, 40, false);
    const int32_t chip = kitDeriveGraph(16, 8, 16, 16, sheet);
    kitSetBlendMode(0, 255);
    for (int y = -8; y < kFrameH; y += 16)
      for (int x = -8; x < kFrameW; x += 16)
        kitDrawGraphRect(x, y, (x & 48), (y & 48), 16, 16, sheet, (x + y) & 16 ? 1 : 0, (x >> 4) & 1, (y >> 4) & 1);
    const int modes[] = {1, 2, 3, 4, 10, 11, 0};
    for (int i = 0; i < 120; ++i) {
      kitSetBlendMode(modes[i % 7], 60 + (i * 37) % 196);
      kitSetDrawBrightness(i % 3 ? 255 : 180, 255, i % 5 ? 255 : 90);
      kitSetDrawFilter(i % 2);
      const int x = static_cast<int>(rng() % (kFrameW + 40)) - 20, y = static_cast<int>(rng() % (kFrameH + 40)) - 20;
      switch (i % 6) {
        case 0: kitDrawGraph(x, y, chip, 1); break;
        case 1: kitDrawGraphStretched(x, y, x + 70, y - 25, opaque, 1); break;
        case 2: kitDrawGraphRotated(x + 0.5, y + 0.25, 0.6 + (i % 9) * 0.2, i * 0.3, sheet, i % 4 == 2); break;
        case 3: kitDrawGraphQuad(x, y, x + 50, y + 10, x + 45, y + 60, x - 10, y + 40, opaque, 1); break;
        case 4: kitDrawGraphTiled(x, y, x + 90, y + 50, 3.5, 1.0, 0.8, i * 0.1, chip, 1); break;
        default: kitDrawGraphRect(x, y, 5, 7, 40, 30, sheet, 1, 1, 0); break;
      }
      if (i == 40) kitDrawBox(10, 10, 120, 60, kitMakeColor(40, 200, 90), 1);  // drawn at once, in order
      if (i == 50) kitSetGraphPixel(-2, 60, 30, 0xFF123456u);
      if (i == 60) kitDrawGraph(100, 50, -2, 0);  // the screen onto itself
      if (i == 70) kitClearDrawTarget(200, 100, 260, 160);
    }
    // A graph drawn into, then drawn onto the screen: the target changes.
    const int32_t canvas = kitMakeDrawableGraph(100, 80, 1);
    kitSetDrawTarget(canvas);
    kitSetBlendMode(1, 200);
    kitDrawGraphRotated(50.0, 40.0, 1.2, 0.5, sheet, 1);
    kitDrawGraph(10, 10, opaque, 1);
    kitSetDrawTarget(-2);
    kitDrawGraphRotated(160.0, 100.0, 1.5, -0.7, canvas, 1);
    // Released while its draw may still be recorded.
    const int32_t brief = noiseGraph(rng, 30, 30, true);
    kitDrawGraph(250, 20, brief, 1);
    kitReleaseHandle(brief);
    kitSetBlendMode(0, 255);
    kitSetDrawBrightness(255, 255, 255);
    kitSetDrawFilter(0);
  }

  std::vector<uint32_t> frameWith(int threads, int bands, int64_t pieceWork = 0) {
    kitSetDrawThreads(threads);
    kitSetDrawBands(bands);
    kitSetFlushPieceWork(pieceWork);
    drawFrame();
    std::vector<uint32_t> px = screenPixels();
    kitDeleteAllGraphs();
    return px;
  }
};

TEST_F(DrawBatchTest, BandsAndThreadsNeverChangeTheFrame) {
  const std::vector<uint32_t> serial = frameWith(1, 0);
  for (bool avx2 : {true, false}) {
    kitSetAvx2Drawing(avx2);
    std::vector<uint32_t> wide;
    for (int threads : {2, 4})
      for (int bands : {0, 1, 2, 3, 7, 16, 45, kFrameH, 5000}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads, " << bands << " bands, AVX2 " << avx2);
        const std::vector<uint32_t> got = frameWith(threads, bands);
        ASSERT_EQ(got.size(), serial.size());
        // The serial frame ran with AVX2; the SSE2 forms give the same pixels.
        for (size_t i = 0; i < got.size(); ++i)
          if (got[i] != serial[i]) {
            ADD_FAILURE() << "first difference at (" << i % kFrameW << ", " << i / kFrameW << "): got " << std::hex
                          << got[i] << ", want " << serial[i];
            break;
          }
      }
  }
  kitSetAvx2Drawing(true);
}

// The flush cuts bands into pieces of rows by the work recorded in them,
// so their heights differ from band to band; however small or large the
// pieces, and with more threads than bands, the frame is the same.
TEST_F(DrawBatchTest, FlushPiecesOfAnyHeightNeverChangeTheFrame) {
  const std::vector<uint32_t> serial = frameWith(1, 0);
  for (int threads : {3, 8})
    for (int bands : {0, 1, 5})
      for (int64_t pieceWork : {1, 40, 700, 30000, 0}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads, " << bands << " bands, pieces of " << pieceWork);
        EXPECT_EQ(frameWith(threads, bands, pieceWork), serial);
      }
}

// Batches of little work are drawn by the recording thread at the flush,
// larger ones shared with the workers: the frame is the same either way.
TEST_F(DrawBatchTest, TheWorkersJoinOnlyBatchesOfEnoughWork) {
  const std::vector<uint32_t> serial = frameWith(1, 0);
  for (int64_t poolWork : {int64_t{0}, int64_t{1} << 40, int64_t{1}}) {
    SCOPED_TRACE(::testing::Message() << "shared from " << poolWork);
    kitSetPoolWork(poolWork);
    EXPECT_EQ(frameWith(4, 0), serial);
  }
  kitSetPoolWork(1);
}

// A presented frame of little work leaves the next one to the drawing
// thread alone, drawn at once; one of enough work brings the workers back
// for the next. The pixels stay those of one thread throughout.
TEST_F(DrawBatchTest, AFrameOfLittleWorkLeavesTheNextToTheDrawingThread) {
  const std::vector<uint32_t> serial = frameWith(1, 0);
  std::mt19937 rng(8);
  const int32_t g = noiseGraph(rng, 20, 20, false);
  kitSetDrawThreads(4);
  kitSetPoolWork(1000);
  kitDrawGraph(0, 0, g, 0);  // 400 pixels
  EXPECT_TRUE(kitDrawsPending) << "the first frame is shared";
  kitFlipScreen();
  kitDrawGraph(0, 0, g, 0);
  EXPECT_FALSE(kitDrawsPending) << "after a frame of 400 pixels of work, below 1000";
  for (int x = 20; x < 80; x += 20) kitDrawGraph(x, 0, g, 0);
  EXPECT_FALSE(kitDrawsPending);
  kitFlipScreen();
  kitDrawGraph(0, 0, g, 0);
  EXPECT_TRUE(kitDrawsPending) << "after a frame of 1600 pixels of work";
  kitFlipScreen();
  // A whole frame drawn after a small one: the same pixels.
  kitDrawGraph(0, 0, g, 0);
  kitFlipScreen();
  kitDeleteAllGraphs();
  ASSERT_FALSE(kitDrawSharing());
  drawFrame();
  EXPECT_EQ(screenPixels(), serial);
  kitDeleteAllGraphs();
  kitSetPoolWork(1);
  EXPECT_TRUE(kitDrawSharing()) << "a new threshold starts shared";
}

TEST_F(DrawBatchTest, DrawsAreRecordedOnlyWhileSeveralThreadsDraw) {
  std::mt19937 rng(5);
  const int32_t g = noiseGraph(rng, 20, 20, false);
  kitSetDrawThreads(3);
  kitDrawGraph(3, 4, g, 0);
  EXPECT_TRUE(kitDrawsPending);
  // Reading a pixel finishes the draw first.
  EXPECT_EQ(kitGetGraphPixel(-2, 3, 4), kitGetGraphPixel(g, 0, 0));
  EXPECT_FALSE(kitDrawsPending);
  kitSetDrawThreads(1);
  kitDrawGraph(30, 4, g, 0);
  EXPECT_FALSE(kitDrawsPending);
  kitSetDrawThreads(3);
  kitSetReferenceDrawing(true);
  kitDrawGraph(60, 4, g, 0);
  EXPECT_FALSE(kitDrawsPending);
  kitSetReferenceDrawing(false);
  ASSERT_EQ(kitCreateMaskScreen(), 0);
  kitDrawGraph(90, 4, g, 0);
  EXPECT_FALSE(kitDrawsPending) << "draws under the mask screen are drawn at once";
}

// A graph refilled or resized after a draw was recorded: the draw shows
// the pixels the graph had when it was made, as drawing at once would.
TEST_F(DrawBatchTest, ARefilledGraphLeavesEarlierDrawsAsTheyWere) {
  std::mt19937 rng(6);
  const int32_t g = noiseGraph(rng, 24, 24, false);
  const uint32_t before = kitGetGraphPixel(g, 2, 2);
  kitSetDrawThreads(4);
  kitDrawGraph(10, 10, g, 0);
  std::vector<uint32_t> red(8 * 8, 0xFFFF0000u);
  std::vector<uint8_t> png;
  ASSERT_TRUE(kitEncodePng(red.data(), 8, 8, 8, false, 6, png));
  ASSERT_EQ(kitRecreateGraphFromMemory(png.data(), png.size(), g), 0);
  EXPECT_EQ(kitGetGraphPixel(-2, 12, 12), before);
  kitDrawGraph(40, 10, g, 0);
  EXPECT_EQ(kitGetGraphPixel(-2, 41, 11), 0xFFFF0000u);
}

// A new screen size gives a new, black back buffer even while draws onto
// the old one are recorded.
TEST_F(DrawBatchTest, AScreenSizeChangeComesAfterTheRecordedDraws) {
  std::mt19937 rng(7);
  const int32_t g = noiseGraph(rng, 300, 150, false);
  kitSetDrawThreads(4);
  kitDrawGraph(0, 0, g, 0);
  kitSetScreenMode(64, 48, 32, 60);
  int w = 0, h = 0;
  ASSERT_EQ(kitGetGraphSize(-2, &w, &h), 0);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(kitGetGraphPixel(-2, 5, 5), 0xFF000000u);
}

// A batch left open a long while (the workers give up looking and wait to
// be woken) goes on with the draws recorded after the pause.
TEST_F(DrawBatchTest, DrawsAfterAPauseAreStillReplayed) {
  auto frame = [](bool pause) {
    std::mt19937 rng(12);
    const int32_t g = noiseGraph(rng, 64, 64, true);
    kitSetDrawTarget(-2);
    kitClearDrawTarget();
    kitSetBlendMode(1, 200);
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 40; ++i) kitDrawGraph((i * 37 + round * 11) % kFrameW - 20, (i * 23) % kFrameH - 20, g, 1);
      if (pause) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kitSetBlendMode(0, 255);
    std::vector<uint32_t> px = screenPixels();
    kitDeleteAllGraphs();
    return px;
  };
  kitSetDrawThreads(1);
  const std::vector<uint32_t> serial = frame(false);
  kitSetDrawThreads(4);
  EXPECT_EQ(frame(true), serial);
}

// One chip drawn again and again on one spot, the blend mode, its
// parameter and the brightness changed between every two draws: each
// recorded draw keeps the constants of the state it was made under, on
// any number of threads, as drawing each at once does. Chips of whole
// eights wide take the narrow kernels; the others, their tails.
TEST_F(DrawBatchTest, RecordedChipsKeepTheStateEachWasDrawnUnder) {
  auto frame = [](int width) {
    std::mt19937 rng(31);
    const int32_t chip = noiseGraph(rng, width, 8, true);
    kitSetDrawTarget(-2);
    kitClearDrawTarget();
    const int modes[] = {1, 2, 3, 4, 10, 11, 1, 0};
    for (int i = 0; i < 48; ++i) {
      kitSetBlendMode(modes[i % 8], i % 3 ? 255 : 90 + i);
      kitSetDrawBrightness(i % 4 ? 255 : 140, i % 5 ? 255 : 60, i % 2 ? 255 : 200);
      kitDrawGraph(20 + i % 3, 30 + (i / 3) % 2, chip, 1);
    }
    kitSetBlendMode(0, 255);
    kitSetDrawBrightness(255, 255, 255);
    std::vector<uint32_t> px = screenPixels();
    kitDeleteAllGraphs();
    return px;
  };
  for (int width : {8, 16, 24, 32, 12}) {
    kitSetDrawThreads(1);
    const std::vector<uint32_t> serial = frame(width);
    for (int threads : {2, 4}) {
      SCOPED_TRACE(::testing::Message() << "width " << width << ", " << threads << " threads");
      kitSetDrawThreads(threads);
      EXPECT_EQ(frame(width), serial);
    }
  }
}

// Recorded draws reaching the far edge of the widest target a graph may
// have, mirrored and not, full width and a few columns: replayed whole.
TEST_F(DrawBatchTest, DrawsAtTheFarEdgeOfTheWidestTargetReplayWhole) {
  auto frame = [](int threads) {
    kitSetDrawThreads(threads);
    std::mt19937 rng(13);
    const int32_t canvas = kitMakeDrawableGraph(kKitMaxImageSide, 24, 0);
    const int32_t strip = noiseGraph(rng, kKitMaxImageSide, 4, true);
    const int32_t chip = noiseGraph(rng, 16, 16, true);
    EXPECT_EQ(kitSetDrawTarget(canvas), 0);
    kitSetBlendMode(1, 255);
    kitDrawGraph(0, 2, strip, 1);
    kitDrawGraph(kKitMaxImageSide - 16, 6, chip, 1);
    kitDrawGraph(kKitMaxImageSide - 5, 9, chip, 1);
    kitDrawGraphRect(kKitMaxImageSide - 12, 12, 0, 0, 16, 10, chip, 1, 1, 0);
    kitDrawGraphRect(kKitMaxImageSide - 9, 20, 3, 2, 16, 16, chip, 0, 1, 1);
    kitSetDrawTarget(-2);
    kitSetBlendMode(0, 255);
    KitView v;
    EXPECT_TRUE(kitGraphView(canvas, v));
    std::vector<uint32_t> px;
    for (int y = 0; y < v.height; ++y) px.insert(px.end(), v.row(y), v.row(y) + v.width);
    kitDeleteAllGraphs();
    return px;
  };
  const std::vector<uint32_t> serial = frame(1);
  EXPECT_EQ(frame(4), serial);
}

// A source sharing the target's store (a graph drawn into a view of
// itself) is drawn at once, after what was recorded before it.
TEST_F(DrawBatchTest, ASourceSharingTheTargetsStoreIsDrawnAtOnce) {
  auto frame = [](int threads) {
    kitSetDrawThreads(threads);
    std::mt19937 rng(14);
    const int32_t canvas = kitMakeDrawableGraph(64, 64, 0);
    const int32_t chip = noiseGraph(rng, 16, 16, true);
    const int32_t corner = kitDeriveGraph(0, 0, 24, 24, canvas);
    const int32_t far = kitDeriveGraph(40, 40, 24, 24, canvas);
    EXPECT_EQ(kitSetDrawTarget(canvas), 0);
    kitSetBlendMode(1, 255);
    for (int i = 0; i < 12; ++i) kitDrawGraph(i * 5, i * 4, chip, 1);
    kitDrawGraph(8, 8, corner, 0);
    EXPECT_FALSE(kitDrawsPending) << "an overlapping source is drawn at once";
    kitDrawGraph(3, 30, far, 1);
    EXPECT_FALSE(kitDrawsPending);
    kitDrawGraph(30, 2, chip, 1);
    kitSetDrawTarget(-2);
    kitSetBlendMode(0, 255);
    std::vector<uint32_t> px;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) px.push_back(kitGetGraphPixel(canvas, x, y));
    kitDeleteAllGraphs();
    return px;
  };
  const std::vector<uint32_t> serial = frame(1);
  EXPECT_EQ(frame(4), serial);
}

// Drawing threads the system cannot give (memory for their stacks has run
// out) leave their work to the drawing thread: the frame is the same, and
// a later frame gets its threads again.
TEST_F(DrawBatchTest, AFrameIsTheSameWhenNoDrawingThreadCanStart) {
  const std::vector<uint32_t> serial = frameWith(1, 0);
  const struct {
    int threads;
    int passing;  // thread starts that succeed before the refusals
  } cases[] = {{2, 0}, {3, 1}, {5, 2}, {4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.threads << " threads, " << c.passing << " start");
    // Pools of another size first, so that the case makes its own.
    frameWith(8, 0);
    kitRefuseThreadStarts("band worker", 1000, c.passing);
    const std::vector<uint32_t> got = frameWith(c.threads, 0);
    // The first worker starts the others while the frame is drawn.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (kitRefusedThreadStarts() == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(kitRefusedThreadStarts(), 0);
    kitRefuseThreadStarts(nullptr, 0);
    EXPECT_TRUE(got == serial);
    EXPECT_TRUE(frameWith(c.threads, 0) == serial);
  }
}

// A program that ends with draws still recorded: the workers must not go
// on drawing into a back buffer the ending program has freed.
TEST(DrawBatchExit, EndingWithRecordedDrawsIsClean) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        kitSetScreenMode(1280, 720, 32, 60);
        kitSetDrawThreads(4);
        std::mt19937 rng(3);
        const int32_t g = noiseGraph(rng, 256, 256, true);
        kitSetDrawFilter(1);
        for (int i = 0; i < 400; ++i) kitDrawGraphRotated(640.0, 360.0, 4.0, i * 0.01, g, 1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
