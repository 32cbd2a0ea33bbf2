// Picture filters: what each entry asks of the kit, the private copy they
// act on, and that only that copy is ever released, never the image the
// cache shares with other pictures.

#include "pictures/picture_filter.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/game_ini_settings.h"
#include "pictures/picture_copy.h"
#include "pictures/picture_effect.h"
#include "pictures/picture_erase.h"
#include "pictures/picture_show_steps.h"
#include "pictures/picture_test_support.h"
#include "platform/draw_state.h"
#include "platform/graph_filter.h"
#include "platform/handles.h"
#include "platform/mask_screen.h"
#include "platform/pixels.h"

namespace {

// Colours that every filter changes: a different one in each pixel.
uint32_t filterSample(int x, int y) {
  // Alpha is always FF, red is 40 + 20x, green is 200 - 30y and blue is 90. Over the 8 x 4 image
  // red runs 40..180 and green 200..110, so pixel (1, 1) is 0xFF3CAA5A. The shifts bind tighter
  // than the ors, so each channel lands in its own byte.
  return 0xFF000000u | uint32_t(40 + 20 * x) << 16 | uint32_t(200 - 30 * y) << 8 | 90u;
}

// Each test starts with a.png, 8 x 4 in filterSample colours, in the test folder. The game ini
// settings are saved so TearDown can put them back.
class PictureFilterTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    folder_.png("a.png", 8, 4, filterSample);
    savedIni_ = gameIniSettings;
  }
  void TearDown() override {
    // Drops any refusal of drawable graphs that a test armed, so it cannot reach the next test's
    // copies.
    kitFailDrawableGraphs(0);
    gameIniSettings = savedIni_;
    PictureTest::TearDown();
  }
  // A picture showing a.png cut into across x down cells.
  static Picture& shown(int32_t number, int32_t across = 1, int32_t down = 1) {
    Picture& p = addPicture(number);
    // -1 marks the picture as no shape. With shapeKind 0 a filter is refused, as the text, shape
    // and movie test shows.
    p.shapeKind = -1;
    // EXPECT rather than ASSERT, since ASSERT's early return cannot be used in a helper that
    // returns a reference.
    EXPECT_TRUE(show(p, "a.png", across, down));
    return p;
  }
  // Reads row by row, so pixel (x, y) sits at index y * w + x. The 8 x 4 default covers the whole
  // of a.png.
  static std::vector<uint32_t> pixelsOf(int32_t graph, int w = 8, int h = 4) {
    std::vector<uint32_t> all;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) all.push_back(kitGetGraphPixel(graph, x, y));
    return all;
  }
  // A released handle reads as type Count, so this tells whether the kit still holds it.
  static bool live(int32_t handle) { return kitHandleTypeOf(handle) != KitHandleType::Count; }

  GameIniSettings savedIni_;
};

TEST_F(PictureFilterTest, EntriesBecomeKitFilterCalls) {
  struct Case {
    PictureFilter entry;
    PictureFilterCall call;
  };
  const Case cases[] = {
      // The hue turn is brought into -180..179 from -180 up; below stays below.
      {{kFilterHsb, 190, 10, -20}, {true, kKitFilterHsb, 0, -170, 10, -20, 0}},
      {{kFilterHsb, 180, 0, 0}, {true, kKitFilterHsb, 0, -180, 0, 0, 0}},
      {{kFilterHsb, -190, 0, 0}, {true, kKitFilterHsb, 0, -190, 0, 0, 0}},
      {{kFilterHsb, 725, 0, 0}, {true, kKitFilterHsb, 0, 5, 0, 0, 0}},
      {{kFilterHsbAbsolute, 400, 5, 6}, {true, kKitFilterHsb, 1, 400, 5, 6, 0}},
      // Width by level, strength clamp(level, 0, 16) x (level + 1) x 10.
      {{kFilterGauss, 1}, {true, kKitFilterGauss, 8, 20, 0, 0, 0}},
      {{kFilterGauss, 7}, {true, kKitFilterGauss, 8, 560, 0, 0, 0}},
      {{kFilterGauss, 8}, {true, kKitFilterGauss, 16, 720, 0, 0, 0}},
      {{kFilterGauss, 12}, {true, kKitFilterGauss, 32, 1560, 0, 0, 0}},
      {{kFilterGauss, 20}, {true, kKitFilterGauss, 32, 3360, 0, 0, 0}},
      {{kFilterGauss, -3}, {true, kKitFilterGauss, 8, 0, 0, 0, 0}},
      {{kFilterGauss, 2147483647}, {true, kKitFilterGauss, 32, 2147483647, 0, 0, 0}},
      {{kFilterInvert}, {true, kKitFilterInvert, 0, 0, 0, 0, 0}},
      // Levels clamp each value to 0..255 around a gamma of 100.
      {{kFilterLevel, -5, 300, 20, 256}, {true, kKitFilterLevel, 0, 255, 100, 20, 255}},
      {{kFilterLevel, 10, 200}, {true, kKitFilterLevel, 10, 200, 100, 0, 0}},
      // Kind 4 is never made; unknown kinds and empty entries do nothing.
      {{4, 1, 2, 3, 4}, {}},
      {{6}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    const PictureFilterCall call = pictureFilterCall(c.entry);
    // All seven fields go into one vector, so a mismatch prints the whole call in one message.
    // applies becomes 0 or 1.
    const auto tuple = [](const PictureFilterCall& f) {
      return std::vector<int>{f.applies, f.type, f.p1, f.p2, f.p3, f.p4, f.p5};
    };
    // An empty entry has no kind to print, so it is labelled -1.
    EXPECT_EQ(tuple(call), tuple(c.call)) << "kind " << (c.entry.empty() ? -1 : c.entry[0]);
  }
}

TEST_F(PictureFilterTest, FiltersStackOnOnePrivateCopy) {
  shown(1);
  shown(2);
  // Looked up again after both shows, because adding picture 2 can move the record that shown(1)
  // returned.
  Picture& first = pictureNumbered(1);
  Picture& second = pictureNumbered(2);
  // Taken before any filter, because the first filter points graphHandle at the private copy.
  const int32_t shared = first.graphHandle;
  const std::vector<int32_t> sharedCells = first.cellHandles;
  const std::vector<uint32_t> unfiltered = pixelsOf(shared);

  addPictureFilter(first, {kFilterHsb, 30, 0, 0, 0});
  const int32_t copy = first.filterCopyHandle;
  ASSERT_NE(copy, -1);
  addPictureFilter(first, {kFilterHsb, 30, 0, 0, 0});
  EXPECT_EQ(first.filterCopyHandle, copy) << "later filters reuse the copy";
  // Picture 2 shows the same cached image and gets its own copy, turned once by 60.
  addPictureFilter(second, {kFilterHsb, 60, 0, 0, 0});

  EXPECT_EQ(first.graphHandle, copy);
  // The shared graph and cells are kept so a resplit can go back to them.
  EXPECT_EQ(first.originalGraphHandle, shared);
  EXPECT_EQ(first.originalCellHandles, sharedCells);
  EXPECT_EQ(first.filters.size(), 2u);
  EXPECT_NE(pixelsOf(first.graphHandle), unfiltered);
  // Two turns of 30 and one of 60 within the kit's rounding.
  const std::vector<uint32_t> a = pixelsOf(first.graphHandle), b = pixelsOf(second.graphHandle);
  // Compares every byte of each pixel, alpha included. It allows 2 either way for the rounding of
  // two separate turns against one.
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift = 0; shift <= 24; shift += 8)
      EXPECT_NEAR(int(a[i] >> shift & 255), int(b[i] >> shift & 255), 2) << "pixel " << i;
  EXPECT_EQ(pixelsOf(shared), unfiltered) << "the shared image is never filtered";
}

TEST_F(PictureFilterTest, ACopyOfATurnedPictureShowsOneTurnNotTwo) {
  Picture& source = shown(1);
  const std::vector<uint32_t> unfiltered = pixelsOf(source.graphHandle);
  addPictureFilter(source, {kFilterHsb, 30, 0, 0, 0});
  const std::vector<uint32_t> turned = pixelsOf(pictureNumbered(1).graphHandle);
  ASSERT_NE(turned, unfiltered);
  // Copies picture 1 onto pictures 5 and 6.
  copyPictureRange(5, 6, 1, false);
  for (int32_t number : {5, 6}) {
    const Picture& copy = pictureNumbered(number);
    EXPECT_NE(copy.filterCopyHandle, pictureNumbered(1).filterCopyHandle) << number << ": a copy of its own";
    // Equal to the once-turned pixels, so the copy did not turn picture 1's already turned image a
    // second time.
    EXPECT_EQ(pixelsOf(copy.graphHandle), turned) << number;
  }
  EXPECT_EQ(pixelsOf(pictureNumbered(1).graphHandle), turned) << "the source is untouched";
}

TEST_F(PictureFilterTest, ResplitBringsBackTheUnfilteredImage) {
  // Cut 2 x 2, so each cell is 4 x 2.
  Picture& p = shown(1, 2, 2);
  const int32_t graph = p.graphHandle;
  const std::vector<int32_t> cells = p.cellHandles;
  const int before = kitGetGraphCount();
  addPictureFilter(p, {kFilterInvert});
  const int32_t copy = p.filterCopyHandle;
  const std::vector<int32_t> copyCells = p.cellHandles;
  ASSERT_EQ(copyCells.size(), 4u);
  // One graph for the copied image plus one for each of its four cells.
  EXPECT_EQ(kitGetGraphCount(), before + 5);
  // Cells are numbered row by row, so cell 3 is the lower right one, starting at (4, 2). Invert
  // flips the colour bytes and keeps alpha FF.
  EXPECT_EQ(kitGetGraphPixel(copyCells[3], 0, 0), 0xFF000000u | (~filterSample(4, 2) & 0xFFFFFFu)) << "cut row by row";

  // Goes back to the shared graph and cells, drops the list, and releases the copy and its cells.
  // This brings the graph count back to where it was before.
  resplitPictureFilters(p);
  EXPECT_EQ(p.graphHandle, graph);
  EXPECT_EQ(p.cellHandles, cells);
  EXPECT_TRUE(p.filters.empty());
  EXPECT_EQ(p.filterCopyHandle, -1);
  EXPECT_EQ(p.originalGraphHandle, -1);
  EXPECT_TRUE(p.originalCellHandles.empty());
  EXPECT_EQ(kitGetGraphCount(), before);
  EXPECT_FALSE(live(copy));
  for (int32_t cell : copyCells) EXPECT_FALSE(live(cell));
  // The shared cells stay, as the cache still holds them.
  for (int32_t cell : cells) EXPECT_TRUE(live(cell));
  resplitPictureFilters(p);
  EXPECT_EQ(p.graphHandle, graph) << "a second resplit changes nothing";
}

TEST_F(PictureFilterTest, TheOtherPictureOfAFileKeepsItsPixelsAndErasingReleasesOnlyTheCopy) {
  // Counted before either show, so the end can check that everything is gone, cache included.
  const int start = kitGetGraphCount();
  Picture& plain = shown(1);
  const int32_t graph = plain.graphHandle;
  const std::vector<uint32_t> unfiltered = pixelsOf(graph);
  Picture& filtered = shown(2);
  addPictureFilter(filtered, {kFilterGauss, 3});
  // Looked up by number again after the first filter. Both filters stack on picture 2's one copy.
  addPictureFilter(pictureNumbered(2), {kFilterHsbAbsolute, 120, 0, 0});
  EXPECT_NE(pixelsOf(pictureNumbered(2).graphHandle), unfiltered);
  EXPECT_EQ(pixelsOf(pictureNumbered(1).graphHandle), unfiltered);
  // With one cell, cell 0 is the whole 8 x 4 image.
  EXPECT_EQ(pixelsOf(pictureNumbered(1).cellHandles[0]), unfiltered);

  // Erasing drops picture 2's list. The cached graph stays because picture 1 still shows it.
  erasePicture(pictureNumbered(2), 0, 0, 0);
  EXPECT_TRUE(pictureNumbered(2).filters.empty());
  EXPECT_TRUE(live(graph)) << "the cache's graph stays for picture 1";
  EXPECT_EQ(pixelsOf(pictureNumbered(1).graphHandle), unfiltered);
  erasePicture(pictureNumbered(1), 0, 0, 0);
  // Finishing each erase gives the names up. With the list emptied and its index rebuilt, the
  // release pass finds no user, and the count returns to the start.
  for (Picture& p : pictureList.pictures) finishPictureErase(p);
  pictureList.pictures.clear();
  pictureList.rebuildPictureIndex();
  releaseUnusedPictureImages();
  EXPECT_EQ(kitGetGraphCount(), start);
}

TEST_F(PictureFilterTest, ARefusedCopyLeavesTheUnfilteredImageAndTheList) {
  Picture& p = shown(1);
  const int32_t graph = p.graphHandle;
  const std::vector<int32_t> cells = p.cellHandles;
  const int before = kitGetGraphCount();
  // Makes the kit refuse drawable graphs, so the filter copy cannot be made.
  kitFailDrawableGraphs(1);
  addPictureFilter(p, {kFilterInvert});
  EXPECT_EQ(p.graphHandle, graph);
  EXPECT_EQ(p.cellHandles, cells);
  EXPECT_EQ(p.filterCopyHandle, -1);
  EXPECT_EQ(p.originalGraphHandle, -1);
  EXPECT_EQ(kitGetGraphCount(), before);
  // The cell still shows the unfiltered image.
  EXPECT_EQ(pixelsOf(p.cellHandles[0]), pixelsOf(graph));
  ASSERT_EQ(p.filters.size(), 1u) << "kept, so the next re-application can succeed";

  // Nothing is refused now, so re-application makes the copy and inverts pixel (1, 1).
  reapplyPictureFilters(p);
  ASSERT_NE(p.filterCopyHandle, -1);
  EXPECT_EQ(kitGetGraphPixel(p.graphHandle, 1, 1), 0xFF000000u | (~filterSample(1, 1) & 0xFFFFFFu));
  // A new show drops a list even when its copy was refused.
  kitFailDrawableGraphs(1);
  resplitPictureFilters(p);
  addPictureFilter(p, {kFilterInvert});
  // Releasing with no copy made still empties the list and leaves the shared graph shown.
  releaseFilterCopy(p);
  EXPECT_TRUE(p.filters.empty());
  EXPECT_EQ(p.graphHandle, graph);
}

TEST_F(PictureFilterTest, TextShapeAndMoviePicturesRefuseFilters) {
  struct Case {
    const char* what;
    uint8_t isText;
    int32_t shapeKind;
    int32_t isVideo;
  };
  // Each case shows a fresh picture, then sets the fields that mark it as text, shape or movie.
  for (const Case& c : {Case{"text", 1, -1, 0}, Case{"shape", 0, 0, 0}, Case{"movie", 0, -1, 1}}) {
    Picture& p = shown(1);
    p.isText = c.isText;
    p.shapeKind = c.shapeKind;
    p.isVideo = c.isVideo;
    const int32_t graph = p.graphHandle;
    addPictureFilter(p, {kFilterInvert});
    EXPECT_TRUE(p.filters.empty()) << c.what;
    EXPECT_EQ(p.graphHandle, graph) << c.what;
    EXPECT_EQ(p.filterCopyHandle, -1) << c.what;
    // resetAll clears the pictures, so the next case's shown(1) adds a new one.
    resetAll();
  }
}

TEST_F(PictureFilterTest, TheCopyIsCutLikeThePicture) {
  Picture& window = addPicture(1);
  // Shown cut 3 x 3 before being made a window, so the copy has nine cells to match.
  ASSERT_TRUE(show(window, "a.png", 3, 3));
  window.isWindow = 1;
  window.divisionsX = 200;  // a window keeps its size here
  window.divisionsY = 100;
  addPictureFilter(window, {kFilterInvert});
  EXPECT_EQ(window.cellHandles.size(), 9u) << "a window skin's copy is cut 3 x 3";

  Picture& cut = shown(2, 2, 1);
  // With a cut region active, the copy is not split by the 2 x 1 divisions.
  cut.cutActive = 1;
  addPictureFilter(cut, {kFilterInvert});
  ASSERT_EQ(cut.cellHandles.size(), 1u) << "a cut region's copy is one cell of the whole image";
  int w = 0, h = 0;
  kitGetGraphSize(cut.cellHandles[0], &w, &h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 4);
  // Resplit brings back the shared image's two cells.
  resplitPictureFilters(pictureNumbered(2));
  EXPECT_EQ(pictureNumbered(2).cellHandles.size(), 2u);
}

TEST_F(PictureFilterTest, ClearingTheLivePicturesReleasesTheCopies) {
  const int start = kitGetGraphCount();
  Picture& p = shown(1, 2, 1);
  addPictureFilter(p, {kFilterInvert});
  // A copy of the list holds the same handles, including picture 1's filter copy.
  PictureList snapshot = pictureList;
  snapshot.clearPictures(false);
  EXPECT_TRUE(live(pictureNumbered(1).filterCopyHandle)) << "a snapshot's clear releases nothing";
  // Clearing the live list releases the filter copy, its cells and the cached image, so the count
  // returns to the start.
  clearPictures(pictureList, 1);
  EXPECT_EQ(kitGetGraphCount(), start);
}

TEST_F(PictureFilterTest, TheKitStateIsLeftAsItWas) {
  Picture& p = shown(1);
  // A 4 x 4 drawable target with blend mode 2 at 128 and brightness 10, 20, 30. The filter must
  // neither disturb this state nor be disturbed by it.
  const int32_t target = kitMakeDrawableGraph(4, 4, 1);
  kitSetDrawTarget(target);
  kitSetBlendMode(2, 128);
  kitSetDrawBrightness(10, 20, 30);
  addPictureFilter(p, {kFilterInvert});
  const KitDrawState& s = kitDrawState();
  EXPECT_EQ(s.target, target);
  EXPECT_EQ(s.blendMode, 2);
  EXPECT_EQ(s.blendParam, 128);
  // 10 + 20 + 30.
  EXPECT_EQ(s.red + s.green + s.blue, 60);
  EXPECT_EQ(kitGetGraphPixel(p.graphHandle, 0, 0), 0xFF000000u | (~filterSample(0, 0) & 0xFFFFFFu))
      << "the image is copied as it is, whatever the state";
  // Undoes this test's settings and frees its target, so they do not carry into later tests.
  kitSetDrawTarget(-2);
  kitSetBlendMode(0, 255);
  kitSetDrawBrightness(255, 255, 255);
  kitReleaseHandle(target);
}

TEST_F(PictureFilterTest, AClosedMaskScreenCutsNothingOutOfTheCopy) {
  Picture& p = shown(1);
  // A mask screen filled with 1 is in use while the filter makes its copy.
  kitCreateMaskScreen();
  kitFillMaskScreen(1);
  addPictureFilter(p, {kFilterInvert});
  EXPECT_TRUE(kitMaskScreenActive()) << "the mask stays in use";
  // Removed before the pixel check. The check then shows the copy fully inverted at (2, 1),
  // despite the mask.
  kitDeleteMaskScreen();
  kitEnableMaskScreen(0);
  EXPECT_EQ(kitGetGraphPixel(p.graphHandle, 2, 1), 0xFF000000u | (~filterSample(2, 1) & 0xFFFFFFu));
}

TEST_F(PictureFilterTest, AnImageLoadedAgainByNameIsFilteredAgain) {
  shown(1);
  shown(2);
  addPictureFilter(pictureNumbered(1), {kFilterInvert});
  const int32_t oldCopy = pictureNumbered(1).filterCopyHandle;
  const int32_t oldGraph = pictureNumbered(1).originalGraphHandle;
  const int graphs = kitGetGraphCount();
  // a.png is rewritten as solid 0xFF102030.
  folder_.png("a.png", 8, 4, 0xFF102030u);
  // Released by the name in other letters. Picture 1's copy is remade from the new image with its
  // list applied again.
  releasePictureImage("A.PNG");
  const Picture& p = pictureNumbered(1);
  EXPECT_FALSE(live(oldCopy));
  EXPECT_FALSE(live(oldGraph));
  ASSERT_NE(p.filterCopyHandle, -1);
  EXPECT_TRUE(live(p.originalGraphHandle));
  EXPECT_EQ(p.filters.size(), 1u);
  // Inverting 0x102030 gives 0xEFDFCF, with alpha kept FF.
  EXPECT_EQ(kitGetGraphPixel(p.cellHandles[0], 5, 3), 0xFFEFDFCFu) << "the new image, inverted";
  EXPECT_EQ(kitGetGraphPixel(pictureNumbered(2).cellHandles[0], 5, 3), 0xFF102030u);
  // Each graph released is matched one for one by a graph made, so the count is unchanged.
  EXPECT_EQ(kitGetGraphCount(), graphs);
}

// A filter over a wide range, or copies of a filtered picture, make one
// private copy per picture: they stop where a show would stop, at the
// kit's graph limit and at the pixel room for drawn images, with one
// report for the whole command.
class PictureFilterLimitTest : public PictureFilterTest {
 protected:
  // Frees the filler graphs and puts the pixel room back before the base TearDown.
  void TearDown() override {
    for (int32_t graph : fillers_) kitReleaseHandle(graph);
    setFilterCopyPixelLimit(kMostFilterCopyPixels);
    PictureFilterTest::TearDown();
  }
  // Takes the kit up to `room` graphs below its limit.
  void leaveGraphRoom(int room) {
    while (kitGetGraphCount() < kMostKitGraphs - room) fillers_.push_back(kitMakeGraph(1, 1));
  }
  // The number of pictures that hold a filter copy at present.
  static int copiesMade() {
    int count = 0;
    for (const Picture& p : pictureList.pictures) count += p.filterCopyHandle != -1;
    return count;
  }
  std::vector<int32_t> fillers_;
};

TEST_F(PictureFilterLimitTest, FilterCopiesStopAtTheLimitsWithOneReport) {
  const int32_t invert = static_cast<int32_t>(PictureEffectType::FilterInvert);
  const int32_t copyCode = static_cast<int32_t>(PictureEffectType::Copy);
  struct Case {
    const char* what;
    bool byCopy;      // copies of filtered picture 1 onto 10..40, else a filter over 1..30
    int graphRoom;    // graphs left below the limit before the command (0: plenty)
    int pixelCopies;  // copies of a.png the pixel room holds (0: plenty)
    int copies;       // private copies standing afterwards
  };
  const Case cases[] = {
      // Each copy takes two graphs (the image and its one cell): 31,992,
      // 31,994, 31,996, 31,998; the fifth would reach 32,000.
      {"filter, graph limit", false, 10, 0, 4},
      {"copy, graph limit", true, 10, 0, 1 + 4},
      {"filter, pixel room", false, 0, 3, 3},
      {"copy, pixel room", true, 0, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The copy cases need only picture 1, which is filtered before any limit is set up.
    for (int32_t n = 1; n <= (c.byCopy ? 1 : 30); ++n) shown(n);
    if (c.byCopy) addPictureFilter(pictureNumbered(1), {kFilterInvert});
    if (c.graphRoom > 0) leaveGraphRoom(c.graphRoom);
    const int already = copiesMade();
    // Each copy of the 8 x 4 a.png takes 32 pixels, so the room allows pixelCopies copies in all.
    // In the copy case picture 1's copy is already made, which leaves room for 3 - 1 = 2 more.
    if (c.pixelCopies > 0) setFilterCopyPixelLimit(kitDrawableGraphPixels() + (c.pixelCopies - already) * 32);
    // Only reports from the command itself count.
    reports().clear();
    if (c.byCopy)
      applyPictureRangeOperation(10, 40, copyCode, 1, 0, 0, 0);
    else
      applyPictureRangeOperation(1, 30, invert, 0, 0, 0, 0);

    // The kit stays short of its graph limit.
    EXPECT_LT(kitGetGraphCount(), kMostKitGraphs);
    EXPECT_EQ(copiesMade(), c.copies);
    // One report for the whole range, not one per refused picture. Its text names 32000 in the
    // pixel cases too.
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_NE(reports()[0].line1.find("32000"), std::string::npos);
    // Every picture keeps its list, so a later re-application with room
    // left shows the filter.
    for (const Picture& p : pictureList.pictures) EXPECT_EQ(p.filters.size(), 1u) << "picture " << p.number;

    // Each case starts with no pictures, no fillers and the normal pixel room.
    resetAll();
    for (int32_t graph : fillers_) kitReleaseHandle(graph);
    fillers_.clear();
    setFilterCopyPixelLimit(kMostFilterCopyPixels);
  }
}

}  // namespace
