// Pictures through whole save files: a game saved with pictures loads into
// a fresh player and draws the same; damaged picture sections in files
// whose checksum is right are refused with the running game untouched;
// names leaving the game folder open nothing; hostile values draw without
// a fault; and a list too long for the count is not saved.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/globals.h"
#include "core/screen_geometry.h"
#include "data/file_layer.h"
#include "pictures/picture_argument_support.h"
#include "pictures/picture_draw.h"
#include "pictures/picture_filter.h"
#include "pictures/picture_frame.h"
#include "pictures/picture_image_cache.h"
#include "pictures/picture_move.h"
#include "pictures/picture_ranges.h"
#include "pictures/picture_save.h"
#include "pictures/picture_save_support.h"
#include "pictures/pictures.h"
#include "platform/capture.h"
#include "platform/draw_state.h"
#include "platform/file_paths.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/pixels.h"
#include "platform/window.h"
#include "state/save_file.h"
#include "state/save_file_names.h"
#include "state/save_to_slot.h"
#include "state/saved_parts.h"
#include "../state/save_game_folder.h"
#include "../state/saved_part_swap.h"
#include "../state/state_test_support.h"

namespace fs = std::filesystem;

namespace {

// Every path the installed file reader is asked to open is logged here, so the folder test can
// check that no load touched a file outside the game folder. It is a static local because the
// reader set in SetUp is a captureless lambda and cannot reach the fixture.
std::vector<std::string>& fileReads() {
  static std::vector<std::string> reads;
  return reads;
}

// What the pictures' writer puts into the next save, in place of the list.
std::vector<uint8_t>& handMadeSection() {
  // These bytes are never cleared between tests. Each test that installs writeHandMadeSection
  // assigns them before it saves.
  static std::vector<uint8_t> bytes;
  return bytes;
}

// Saves carry handMadeSection() as their pictures section, so a damaged
// section still sits in a file whose checksum is right.
void writeHandMadeSection(SavedPartOps& pictures) {
  // The replacement write ignores the part's own state and always reports success. Whatever bytes
  // are in handMadeSection() go into the file in place of the live pictures, and the save's
  // checksum is then built over them.
  pictures.write = [](const std::any&) {
    saveWriteBytes(handMadeSection().data(), static_cast<int32_t>(handMadeSection().size()));
    return true;
  };
}

// Each global that SetUp changes is first copied, and TearDown puts it back after clearing the
// pictures. The screen is made 96 by 96 at scale 1, so a picture drawn here can be read back pixel
// by pixel.
class PictureSaveFileTest : public GameStateFixture {
 protected:
  void SetUp() override {
    GameStateFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(game_.prepare("kova_picture_save"));
    replayPlayback = 0;
    screenState.sceneState = 1;
    // frameUnit is forced to 1 for the test and restored from savedFrameUnit_ in TearDown.
    savedFrameUnit_ = frameUnit;
    frameUnit = 1;
    saved_ = {screenWidth, screenHeight, screenScale};
    kitSetScreenMode(96, 96, 32, 60);
    kitResetDrawingForScreen();
    // The globals are set to match the mode just chosen, so drawnAlone reads exactly the 96 by 96
    // back buffer.
    screenWidth = screenHeight = 96;
    screenScale = 1;
    // The pictures are emptied before the first save, so nothing left by an earlier test goes into
    // the file.
    resetPictures();
    fileReads().clear();
    // The wrapper logs the path and then calls fileReadWhole with the same arguments, so every
    // read still succeeds or fails as it would without the log.
    kitSetFileReader([](const std::string& path, std::vector<uint8_t>& out) {
      fileReads().push_back(path);
      return fileReadWhole(path, out);
    });
    // png() writes into dataPath, so the folder must exist before any test makes an image.
    fs::create_directories(dataPath);
  }
  void TearDown() override {
    resetPictures();
    kitSetFileReader({});
    screenWidth = saved_[0];
    screenHeight = saved_[1];
    screenScale = saved_[2];
    frameUnit = savedFrameUnit_;
    game_.restore();
    GameStateFixture::TearDown();
  }

  // clearPictures runs on the old list before it is replaced, and the two release lists are
  // emptied as well. A reload then starts with no picture and no pending release.
  static void resetPictures() {
    clearPictures(pictureList, 1);
    pictureList = PictureList();
    releaseCandidates.clear();
    releaseCandidateNumbers.clear();
  }
  // Pixels are stored row-major at index y*w+x. For a 6 by 6 image, (2,1) lands at index 8. The
  // graph made from them is saved as PNG and its handle released, then the path cache is dropped
  // because the file has only just been written.
  static void png(const std::string& path, int w, int h, uint32_t (*colour)(int, int)) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = colour(x, y);
    const int32_t graph = kitCreateGraphFromPixels(pixels.data(), w, h, true);
    kitSaveGraphPng(graph, 0, 0, w, h, path);
    kitReleaseHandle(graph);
    kitForgetPathCache();
  }
  // The search is linear by number. On a miss it records a failure and returns one shared static
  // blank picture, so the caller can go on. Writes to that blank persist from one miss to the
  // next.
  static Picture& numbered(int32_t number) {
    for (Picture& p : pictureList.pictures)
      if (p.number == number) return p;
    ADD_FAILURE() << "no picture " << number;
    static Picture none;
    return none;
  }
  // The pixels of one picture drawn alone on a cleared screen.
  static std::vector<uint32_t> drawnAlone(Picture& p) {
    kitSetDrawTarget(kKitBackBuffer);
    kitClearDrawTarget();
    drawPicture(p, 1);
    std::vector<uint32_t> pixels;
    // The pixels are read row by row, 96 × 96 = 9216 values, so comparing two results compares
    // every pixel of the screen.
    for (int y = 0; y < screenHeight; ++y)
      for (int x = 0; x < screenWidth; ++x) pixels.push_back(kitGetGraphPixel(kKitBackBuffer, x, y));
    return pixels;
  }
  static std::vector<uint8_t> liveSection() {
    // The live list is written through the real section writer. The bytes serve as a fingerprint
    // of the running game's pictures, to compare before and after a refused load.
    return writeSection([] { EXPECT_TRUE(writePictureSection(pictureList)); });
  }
  std::string path(int slot) {
    std::string p;
    // On failure the test is marked failed, but the possibly empty path is still returned.
    EXPECT_TRUE(saveFilePath(kDefaultSavePrefix, slot, p));
    return p;
  }
  // The file is truncated and written exactly as given. The path cache is dropped so the next load
  // opens these bytes.
  static void putFile(const std::string& file, const std::vector<uint8_t>& bytes) {
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    kitForgetPathCache();
  }
  // The first line of every report is searched for either of two fixed words. Finding one is taken
  // to mean the damaged-file report was shown.
  bool damagedReported() const {
    for (const Report& r : reports())
      if (r.line1.find("破損") != std::string::npos || r.line1.find("改竄") != std::string::npos) return true;
    return false;
  }
  // Files whose names contain ".broken" are removed from the save folder tree. expectRefused
  // writes slot 2 again after each removal, so both of its loads start from the same folder
  // contents.
  void removeBrokenFiles() {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(game_.folder / "Save"))
      if (e.path().filename().string().find(".broken") != std::string::npos) fs::remove(e.path());
  }

  SaveGameFolder game_;

 private:
  int32_t savedFrameUnit_ = 1;
  std::array<int32_t, 3> saved_{};
};

// The colour is full alpha with red x*40, green y*40 and blue 0x30. On the 6 by 6 image the
// largest channel is 5*40 = 200, so nothing spills into the next byte.
uint32_t gradient(int x, int y) { return 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 40) << 8 | 0x30u; }
// The image is split at 4 in both directions into four solid colours. Each cell of a 2 by 2
// division is therefore one flat colour.
uint32_t quarters(int x, int y) { return x < 4 ? (y < 4 ? 0xFFFF0000u : 0xFF00FF00u) : (y < 4 ? 0xFF0000FFu : 0xFFFFFF00u); }
// Every fourth row and column is white and the rest is one blue, which gives the 12 by 12 skin a
// visible grid.
uint32_t frame(int x, int y) { return (x % 4 == 0 || y % 4 == 0) ? 0xFFFFFFFFu : 0xFF2040A0u; }

TEST_F(PictureSaveFileTest, AGameWithAHundredPicturesLoadsIntoAFreshPlayerAsItWas) {
  png(dataPath + "a.png", 6, 6, gradient);
  png(dataPath + "b.png", 8, 8, quarters);
  png(dataPath + "skin.png", 12, 12, frame);
  for (int32_t n = 1; n <= 100; ++n) {
    // The pictures sit on a 10 by 10 grid at a 9 pixel pitch. n = 1 is at (0,0) and n = 100 at
    // (81,81), so each one starts inside the 96 pixel screen.
    const int32_t x = (n - 1) % 10 * 9, y = (n - 1) / 10 * 9;
    // n % 4 picks one of four sources: a.png, a square shape, skin.png or b.png. For a.png, n % 8
    // and n % 3 vary further arguments, so many pictures draw differently from their neighbours.
    switch (n % 4) {
      case 0: showPictureRange(n, n, "a.png", 1, 1, x, y, 1, 255, 0, 0, n % 8 == 0 ? 150 : 100, 100, 0, 0,
                               n % 3 == 0 ? 150 * 65536 + 80 * 256 + 100 : kNeutral, 0, 0, 0);
        break;
      case 1: showPictureRange(n, n, "<SQUARE>", 5, 6, x, y, 1, 200, 0, 0, 100, 100, 0, 0, kNeutral, 0, 0, 1);
        break;
      case 2: showPictureRange(n, n, "skin.png", 8, 8, x, y, 1, 255, 0, 0, 100, 100, 0, 0, kNeutral, 0, 0, 1);
        break;
      default: showPictureRange(n, n, "b.png", 2, 2, x, y, 3, 255, 1, 0, 100, 100, 0, 0, kNeutral, 0, 0, 0);
    }
    Picture& p = numbered(n);
    ASSERT_EQ(p.hidden, 0) << n;
    // Extra state goes on top of the show. Every fifth picture gets a shift and every sixth a
    // tone. In 1 to 100 only 36 and 72 are multiples of both 4 and 9, so only those two get a
    // filter.
    if (n % 5 == 0) p.shiftTargetX = p.shiftStartX = 2;
    if (n % 6 == 0) p.toneTarget = p.toneStart = 160 * 65536 + 100 * 256 + 60;
    if (n % 4 == 0 && n % 9 == 0) addPictureFilter(p, {3, 0, 0, 0, 0});
  }
  std::vector<int32_t> moving;
  // n = 7, 14, …, 98 gives 14 moving pictures. Each is sent 3 pixels right of its grid column; the
  // later check advances them with 20 updates.
  for (int32_t n = 7; n <= 100; n += 7) {
    movePicture(numbered(n), (n % 10) * 9 + 3, (n / 10) * 9, kKeep, kKeep, 15, 20, kKeep, kKeep, kKeep, kKeepColor,
                0, 0);
    moving.push_back(n);
  }
  auto isMoving = [&moving](int32_t n) { return std::find(moving.begin(), moving.end(), n) != moving.end(); };

  std::map<int32_t, std::vector<uint32_t>> atRest;
  std::map<int32_t, std::pair<double, double>> arrival;
  for (Picture& p : pictureList.pictures) {
    if (!isMoving(p.number)) {
      atRest[p.number] = drawnAlone(p);
      // A picture that drew only black RGB would make the after-load comparison prove nothing, so
      // each still picture must set at least one non-black pixel.
      EXPECT_TRUE(std::any_of(atRest[p.number].begin(), atRest[p.number].end(),
                              [](uint32_t pixel) { return (pixel & 0xFFFFFFu) != 0; }))
          << "picture " << p.number << " draws";
      continue;
    }
    // A copy is drawn, not the live picture, so the saved picture keeps its move in progress. The
    // copy's remainingFrames is set to -1 before drawing; its drawn position is recorded and must
    // equal where the loaded picture stands after 20 updates.
    Picture settled = p;
    settled.remainingFrames = -1;
    drawPicture(settled, 0);
    arrival[p.number] = {settled.drawnLeft, settled.drawnTop};
  }
  ASSERT_TRUE(saveToSlot(1, kDefaultSavePrefix));

  // The list is emptied before loading, so every picture checked below was rebuilt from the file
  // alone.
  resetPictures();
  ASSERT_TRUE(loadSaveFile(saveManager, 1, true, false, kDefaultSavePrefix));
  ASSERT_EQ(pictureList.pictures.size(), 100u);
  for (auto& [number, pixels] : atRest) EXPECT_EQ(drawnAlone(numbered(number)), pixels) << "picture " << number;
  // Picture 36 is the first one given a filter in the loop above.
  EXPECT_EQ(numbered(36).filters, (std::vector<PictureFilter>{{3, 0, 0, 0, 0}}));

  // The loaded moves are advanced 20 frames. Each drawn position must then equal the arrival
  // recorded from the settled copy before saving.
  for (int frame = 0; frame < 20; ++frame) updatePictures();
  for (auto& [number, place] : arrival) {
    Picture& p = numbered(number);
    drawPicture(p, 0);
    EXPECT_EQ(p.drawnLeft, place.first) << "picture " << number;
    EXPECT_EQ(p.drawnTop, place.second) << "picture " << number;
  }
}

TEST_F(PictureSaveFileTest, DamagedPictureSectionsAreRefusedWithTheGameUntouched) {
  // From here on, saves write handMadeSection() as their pictures section instead of the live
  // list.
  const SavedPartSwap handMade(savedPicturePart, writeHandMadeSection);
  HandRecord first, second;
  second.number = 2;
  second.isWindow = 1;
  second.text = "<SQUARE>";
  second.filters = {{5, 1, 2, 3, 4}};
  // The good section has two records at version 139, which reaches every version gate in appendTo.
  // The second is a window shape with a five-value filter of kind 5.
  const std::vector<uint8_t> good = handSection({first, second}, 139);
  handMadeSection() = good;
  ASSERT_TRUE(saveToSlot(2, kDefaultSavePrefix));
  // The undamaged file loads first, so each refusal below is caused by the damage alone.
  ASSERT_TRUE(loadSaveFile(saveManager, 2, false, false, kDefaultSavePrefix)) << "the undamaged section loads";

  // The running game differs from every save below.
  showPictureRange(9, 9, "<CIRCLE>", 7, 7, 4, 4, 1, 255, 0, 0, 100, 100, 0, 0, kNeutral, 0, 0, 1);
  // Variable 5 of set 0 is set to 555 so that a load which replaced the variables would show.
  variableStore.variableSets[0][5] = 555;
  const std::vector<uint8_t> liveBefore = liveSection();

  // Each case writes a whole save with a correct checksum around the damaged section. It then
  // loads slot 2 twice, once with false and once with true as the third argument, removing broken
  // files and rewriting the file between the two loads. Both loads must fail, and the pictures,
  // the variable and stateReplaced must all be as before.
  auto expectRefused = [&](std::vector<uint8_t> section, const std::string& what) {
    handMadeSection() = std::move(section);
    // A fresh SaveManager keeps no snapshot from an earlier case. The snapshot built here is
    // stored under slot 2's path before the file bytes are made from it.
    saveManager = SaveManager();
    const std::vector<uint8_t> file = buildSaveFileBytes(saveManager.snapshots[path(2)] = snapshotOfLiveGame(), 7);
    putFile(path(2), file);
    reports().clear();
    EXPECT_FALSE(loadSaveFile(saveManager, 2, false, false, kDefaultSavePrefix)) << what;
    EXPECT_TRUE(damagedReported()) << what;
    removeBrokenFiles();
    putFile(path(2), file);
    EXPECT_FALSE(loadSaveFile(saveManager, 2, true, false, kDefaultSavePrefix)) << what;
    removeBrokenFiles();
    EXPECT_EQ(liveSection(), liveBefore) << what;
    EXPECT_EQ(variableStore.variableSets[0][5], 555) << what;
    EXPECT_EQ(screenState.stateReplaced, 0) << what;
  };
  // Every proper prefix of the good section is tried, from empty up to one byte short, so no cut
  // point loads.
  for (size_t length = 0; length < good.size(); ++length)
    expectRefused(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(length)),
                  "cut to " + std::to_string(length));

  // count keeps -2 unless a case sets it, and -2 makes handSection write the true record count.
  struct Case {
    const char* what;
    void (*spoil)(HandRecord&);
    int16_t count = -2;
  };
  // Only the second record is spoilt. The first reads cleanly, so each failure happens partway
  // through the list.
  const Case cases[] = {
      {"negative text length", [](HandRecord& r) { r.textLength = -1; }},
      {"text longer than the file", [](HandRecord& r) { r.textLength = 32000; }},
      {"negative filter count", [](HandRecord& r) { r.filterCount = -1; }},
      {"filter count beyond the file", [](HandRecord& r) { r.filterCount = 1 << 30; }},
      {"a filter entry without values", [](HandRecord& r) { r.filters = {std::vector<int32_t>()}; }},
      {"levels with fewer values than they use", [](HandRecord& r) { r.filters = {{5, 1, 2}}; }},
      {"negative picture count", [](HandRecord&) {}, -1},
      {"more pictures than the file holds", [](HandRecord&) {}, 32767},
  };
  for (const Case& c : cases) {
    HandRecord spoilt = second;
    c.spoil(spoilt);
    expectRefused(handSection({first, spoilt}, 139, c.count), c.what);
  }
  // A value count below zero and one beyond the file, written by hand.
  for (int32_t values : {-1, 1 << 30}) {
    SaveBytes b;
    // The section count is one record.
    b.i16(1);
    HandRecord r = first;
    r.filters.clear();
    r.filterCount = 1;
    std::vector<uint8_t> record = handSection({r}, 139);
    record.erase(record.begin(), record.begin() + 2);
    const size_t tail = 7 * 4;
    b.bytes.insert(b.bytes.end(), record.begin(), record.end() - static_cast<long>(tail));
    b.i32(values);
    b.bytes.insert(b.bytes.end(), record.end() - static_cast<long>(tail), record.end());
    expectRefused(b.bytes, "value count " + std::to_string(values));
  }
}

TEST_F(PictureSaveFileTest, ANameLeavingTheGameFolderLoadsNothingAndStaysHidden) {
  // One image is written in exeFolder and one in dataPath, with the same pixels, so only the name
  // decides what may load.
  png(exeFolder + "outside.png", 4, 4, gradient);
  png(dataPath + "inside.png", 4, 4, gradient);
  showPictureRange(2, 2, "inside.png", 1, 1, 0, 0, 1, 255, 0, 0, 100, 100, 0, 0, kNeutral, 0, 0, 0);
  // Two pictures are added directly, bypassing the show: a name that climbs a folder and an
  // absolute path. They take numbers 1 and 3, around the shown picture 2.
  for (const char* name : {"../outside.png", "/etc/hostname"}) {
    Picture& p = pictureList.pictures.emplace_back();
    p.number = name[0] == '/' ? 3 : 1;
    p.sourceName = name;
    p.hidden = 0;
  }
  // Appending broke the number order the list is kept in, so it is sorted and its index rebuilt
  // before saving.
  std::sort(pictureList.pictures.begin(), pictureList.pictures.end(),
            [](const Picture& a, const Picture& b) { return a.number < b.number; });
  pictureList.rebuildPictureIndex();
  ASSERT_TRUE(saveToSlot(1, kDefaultSavePrefix));

  resetPictures();
  // The log is cleared so only reads made by this load are checked.
  fileReads().clear();
  ASSERT_TRUE(loadSaveFile(saveManager, 1, true, false, kDefaultSavePrefix));
  ASSERT_EQ(pictureList.pictures.size(), 3u);
  EXPECT_EQ(numbered(1).hidden, 1);
  EXPECT_EQ(numbered(1).graphHandle, 0);
  EXPECT_EQ(numbered(3).hidden, 1);
  EXPECT_EQ(numbered(2).hidden, 0) << "a name inside loads";
  // No path read during the load may point at the outside image or the absolute folder.
  for (const std::string& read : fileReads()) {
    EXPECT_EQ(read.find("outside"), std::string::npos) << read;
    EXPECT_EQ(read.find("/etc/"), std::string::npos) << read;
  }
  // No image cache row may keep a name that climbs out of the folder.
  for (const std::string& row : pictureImageCache.imageName) EXPECT_EQ(row.find(".."), std::string::npos);
}

TEST_F(PictureSaveFileTest, HostileValuesLoadAndDrawWithoutAFault) {
  png(dataPath + "cells.png", 8, 8, quarters);
  const SavedPartSwap handMade(savedPicturePart, writeHandMadeSection);
  HandRecord image;
  image.text = "cells.png";
  // At (10,10) the 8 by 8 image is split 2 by 2 into four 4 by 4 cells, while the pattern is 50.
  image.placement = {10, 10, 2, 2};
  image.look = {50, 255, 9, 5, 0, 100, 100, 0, 0, 0, 0, 0, 0, 0};  // pattern 50 of 4, blend 9, total 0
  image.anchor = 12;
  image.effects[2] = 5;   // tone remaining
  image.effects[3] = 0;   // tone total
  image.effects[14] = 5;  // point zoom remaining
  image.effects[15] = 0;  // point zoom total
  // This copy asks for 1000 by 1000 divisions, a million cells, with pattern 1.
  HandRecord huge = image;
  huge.number = 2;
  huge.placement = {0, 0, 1000, 1000};
  huge.look[0] = 1;
  HandRecord shape = image;
  shape.number = 3;
  shape.isWindow = 1;
  shape.text = "<SQUARE>";
  shape.placement = {20, 20, 30, 30};
  // The shape group's first value makes this a kind 0 shape, drawn over 20 to 50 on both axes.
  shape.shape = {0, -1, 1};
  HandRecord autoPattern = image;
  autoPattern.number = 4;
  autoPattern.placement = {60, 60, 2, 2};
  autoPattern.autoPattern = {1, 60, 1, 1, 1, 60};
  // All four records use version 139, so every group, autoPattern included, is read.
  handMadeSection() = handSection({image, huge, shape, autoPattern}, 139);
  ASSERT_TRUE(saveToSlot(1, kDefaultSavePrefix));

  ASSERT_TRUE(loadSaveFile(saveManager, 1, true, false, kDefaultSavePrefix));
  ASSERT_EQ(pictureList.pictures.size(), 4u);
  const Picture& p = numbered(1);
  EXPECT_EQ(p.hidden, 0);
  // Blend 9 and anchor 12 come back as 0. The tone, point zoom and move totals of 0 come back as
  // 1.
  EXPECT_EQ(p.targetBlend, 0);
  EXPECT_EQ(p.anchor, 0);
  EXPECT_EQ(p.toneTotal, 1);
  EXPECT_EQ(p.pointZoomTotal, 1);
  EXPECT_EQ(p.totalFrames, 1);
  EXPECT_EQ(numbered(2).hidden, 1) << "a million cells are never cut";
  EXPECT_TRUE(numbered(2).cellHandles.empty());
  // Eight frames carry the remaining counts of 5 to their end, drawing the whole layer each time,
  // so a clamped value that still faulted would show here.
  for (int frame = 0; frame < 8; ++frame) {
    updatePictures();
    kitSetDrawTarget(kKitBackBuffer);
    kitClearDrawTarget();
    drawPictureLayer(0);
  }
  // Pixel (12,12) lies inside picture 1's area, but pattern 50 names no cell of the four. Pixel
  // (25,25) lies inside the shape.
  EXPECT_EQ(kitGetGraphPixel(kKitBackBuffer, 12, 12) & 0xFFFFFFu, 0u) << "pattern 50 of 4 cells draws nothing";
  EXPECT_NE(kitGetGraphPixel(kKitBackBuffer, 25, 25) & 0xFFFFFFu, 0u) << "the shape draws";
}

TEST_F(PictureSaveFileTest, AListTooLongForTheCountIsNotSavedAndTheOldSaveStays) {
  // A one-picture save is made first, so the failed save below has an old file that must survive.
  showPictureRange(1, 1, "<SQUARE>", 4, 4, 0, 0, 1, 255, 0, 0, 100, 100, 0, 0, kNeutral, 0, 0, 1);
  ASSERT_TRUE(saveToSlot(1, kDefaultSavePrefix));
  std::ifstream in(path(1), std::ios::binary);
  const std::vector<uint8_t> before{std::istreambuf_iterator<char>(in), {}};

  // The list becomes one longer than kMostSavedPictures. The report must name both 32768 and
  // 32767, the largest value a 16-bit count can hold.
  pictureList.pictures.resize(static_cast<size_t>(kMostSavedPictures) + 1);
  // Numbers run 0 to 32767, so no duplicate number is what stops the save.
  for (size_t i = 0; i < pictureList.pictures.size(); ++i) pictureList.pictures[i].number = static_cast<int32_t>(i);
  pictureList.rebuildPictureIndex();
  reports().clear();
  EXPECT_FALSE(saveToSlot(1, kDefaultSavePrefix));
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line2.find("32768"), std::string::npos) << reports()[0].line2;
  EXPECT_NE(reports()[0].line2.find("32767"), std::string::npos) << reports()[0].line2;
  std::ifstream again(path(1), std::ios::binary);
  // The refused save must leave slot 1 byte for byte as it was.
  EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(again), {}), before);

  // Cutting the list back to exactly kMostSavedPictures must let the save through.
  pictureList.pictures.resize(static_cast<size_t>(kMostSavedPictures));
  EXPECT_TRUE(saveToSlot(1, kDefaultSavePrefix)) << "the most the count holds is saved";
}

}  // namespace
