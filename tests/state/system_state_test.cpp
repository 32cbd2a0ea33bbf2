/*
 * Checks SystemState: its defaults taken from the screen globals, the clamping of the frame-skip
 * setting, its save section across format versions, and how copies share the screen-capture
 * images. Save checks write a section with writeSystemState, start a read of those bytes at a
 * given version with beginSaveRead, read them back with readSystemState, then compare fields and
 * the buffer position. The fixture saves screen size, scale, tile size and the frame-skip setting
 * before the base SetUp and puts them back before the base TearDown.
 */
#include "core/game_ini_settings.h"
#include "core/screen_geometry.h"
#include "platform/capture.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/pixels.h"
#include "platform/primitives.h"
#include "platform/window.h"
#include "save_bytes.h"
#include "state_test_support.h"

namespace {

class SystemStateTest : public GameStateFixture {
 protected:
  // A 16 x 12 screen filled with one colour, for the captures.
  static void showSmallScreenOf(uint32_t colour) {
    // The platform mode and the size globals are set together, so the capture and the state code
    // see the same 16 x 12 screen.
    kitSetScreenMode(16, 12, 32, 60);
    screenWidth = 16;
    screenHeight = 12;
    kitSetDrawTarget(-2);
    kitDrawBox(0, 0, 16, 12, colour, 1);
  }
  void SetUp() override {
    // Saved before the base SetUp, which builds a fresh live SystemState from these globals.
    saved_ = {screenWidth, screenHeight, screenScale, tileSize};
    savedFrameSkip_ = gameIniSettings.frameSkip;
    GameStateFixture::SetUp();
  }
  void TearDown() override {
    screenWidth = saved_[0];
    screenHeight = saved_[1];
    screenScale = saved_[2];
    tileSize = saved_[3];
    gameIniSettings.frameSkip = savedFrameSkip_;
    GameStateFixture::TearDown();
  }

 private:
  std::array<int32_t, 4> saved_{};
  int savedFrameSkip_ = 0;
};

TEST_F(SystemStateTest, DefaultsFollowTheScreenAndTileSize) {
  screenWidth = 640;
  screenScale = 1;
  tileSize = 32;
  // Built after the globals change, since the defaults are worked out at construction: 640 wide at
  // scale 1 gives font size 22.
  SystemState s;
  EXPECT_EQ(s.defaultFontSize, 22);
  EXPECT_EQ(s.systemValue23, 10);
  EXPECT_EQ(s.systemValue5, 320);
  EXPECT_EQ(s.systemValue6, 137);
  EXPECT_EQ(s.systemValue40, 150);
  EXPECT_EQ(s.systemValue41, 400);
  EXPECT_EQ(s.followerAttachedGraphics, std::vector<int32_t>(5, -1));
  EXPECT_EQ(s.fontSlotNames.size(), 5u);
  EXPECT_EQ(s.toneFramesLeft, -1);
  EXPECT_EQ(s.fogOpacity, 255);

  screenWidth = 1600;
  screenScale = 2;
  // 1600 wide at scale 2 gives 28, and 320 at scale 1 gives 12 with systemValue23 at 5.
  EXPECT_EQ(SystemState().defaultFontSize, 28);
  screenWidth = 320;
  screenScale = 1;
  EXPECT_EQ(SystemState().defaultFontSize, 12);
  EXPECT_EQ(SystemState().systemValue23, 5);
}

TEST_F(SystemStateTest, FrameSkipSettingIsClampedForTheLiveState) {
  gameIniSettings.frameSkip = 7;
  // A state built now takes the raw setting with draw factor 1.0; afterwards the setting itself is
  // expected cut to 2 and the live state at level 2 with factor 0.25.
  SystemState fresh;
  EXPECT_EQ(fresh.frameSkipLevel, 7);  // the setting as it stood
  EXPECT_EQ(fresh.drawRateFactor, 1.0f);
  EXPECT_EQ(gameIniSettings.frameSkip, 2);
  EXPECT_EQ(systemState.frameSkipLevel, 2);
  EXPECT_EQ(systemState.drawRateFactor, 0.25f);
}

// Moves fields off their defaults across many items, with non-ASCII text, a 0x80 byte and lists
// longer than the default five, so a round trip shows any field dropped or out of order.
SystemState unusualState() {
  SystemState s;
  s.savedFlag1 = 1;
  s.savedFlag2 = 2;
  s.playTimeSeconds = 3600;
  s.savedValue1 = -4;
  s.systemValue0 = 10;
  s.systemValue3 = 33;
  s.systemValue7 = 2;
  s.toneRed = -100;
  s.toneTargetBlue = 255;
  s.toneFramesLeft = 5;
  s.toneFrames = 9;
  s.flashGreen = 77;
  s.flashFrames = 12;
  s.panoramaItem = 3;
  s.fogOpacity = 128;
  s.moveDuringEvents = 1;
  s.heroAttachedGraphic = -2;
  s.keyRepeatDelay = 20;
  s.systemValue41 = -9;
  s.systemValue14 = 0;
  s.scrollSetting = 6;
  s.systemValue73 = 1;
  s.transitionRule = 4;
  s.transitionValue = 45;
  s.transitionFlag = 1;
  s.followerGraphics = {"a.png", "b.png"};
  s.followerAttachedGraphics = {1, 2, 3, 4, 5, 6};
  s.fogOption = 8;
  s.keyConfig.keyboardCancel = 157;
  s.keyConfig.padSub = 0x80;
  s.systemValue37 = 4;
  s.systemText1 = "前";
  s.systemText2 = "after";
  s.frameCounter = 9999999;
  s.seVolume = 50;
  s.bgmFile = "song.ogg";
  s.bgsBalancePlayed = -30;
  s.panoramaFile = "pan.png";
  s.fogFile = "fog.png";
  s.followerFlag = 0;
  s.savedText1 = "one";
  s.savedText2 = "two";
  s.savedText3 = "three";
  s.systemValue49 = 49;
  s.systemValue50 = 50;
  s.tileGraphicsMode = 1;
  s.systemValue127 = 1;
  s.systemValue132 = -99999;
  s.usePadStick = 0;
  s.mapDrawOption = 2;
  s.hueMode2 = 1;
  s.filterStage1.hue = 30;
  s.filterStage2.blurFrames = 60;
  s.filterStage2.brightnessStart = -20;
  s.drawEffectOption = 3;
  s.systemValue26 = 7;
  s.savedText4 = "four";
  s.fontSlotNames = {"A", "B", "C", "D", "E", "F"};
  return s;
}

TEST_F(SystemStateTest, SectionRoundTripIsByteExact) {
  const SystemState source = unusualState();
  const auto bytes = writeSection([&] { writeSystemState(source); });

  beginSaveRead(bytes, saveFormatVersion);
  SystemState read;
  // Values the reader must leave alone.
  read.drawRateFactor = 0.5f;
  read.frameSkipLevel = 1;
  ASSERT_TRUE(readSystemState(read));
  // The reader must consume exactly the bytes that were written.
  EXPECT_EQ(saveBuffer.position, static_cast<int32_t>(bytes.size()));
  // Never taken from a file.
  EXPECT_EQ(read.drawRateFactor, 0.5f);
  EXPECT_EQ(read.frameSkipLevel, 1);
  EXPECT_EQ(read.followerGraphics, source.followerGraphics);
  EXPECT_EQ(read.filterStage2, source.filterStage2);
  EXPECT_EQ(read.keyConfig.padSub, 0x80);
  EXPECT_EQ(read.systemText1, "前");

  // Copying the two unread fields makes the states equal, so writing again must give identical
  // bytes.
  read.drawRateFactor = source.drawRateFactor;
  read.frameSkipLevel = source.frameSkipLevel;
  EXPECT_EQ(writeSection([&] { writeSystemState(read); }), bytes);
}

TEST_F(SystemStateTest, SoundItemsInTheSpareEntriesAreNotKept) {
  SystemState s;
  s.bgmItem = 4;
  s.bgsItem = 5;
  // Types 1 and 2 of the fixture's System Database have 2 entries each.
  auto items = [&] {
    const auto bytes = writeSection([&] { writeSystemState(s); });
    beginSaveRead(bytes, saveFormatVersion);
    SystemState read;
    EXPECT_TRUE(readSystemState(read));
    return std::pair{read.bgmItem, read.bgsItem};
  };
  // With 2 entries in each of types 1 and 2, items 4 and 5 both read back as -3.
  EXPECT_EQ(items(), std::pair(-3, -3));

  for (int type : {1, 2}) systemDatabase.types[static_cast<size_t>(type)].resizeEntries(15);
  // With 15 entries, item 4 survives but item 5 still reads back as -3.
  EXPECT_EQ(items(), std::pair(4, -3));

  // With types 1 and 2 gone, even -1 reads back as -3.
  systemDatabase.types.resize(1);
  s.bgmItem = -1;
  EXPECT_EQ(items(), std::pair(-3, -3));
}

TEST_F(SystemStateTest, OlderVersionsReadOnlyTheirItems) {
  const SystemState source = unusualState();
  const auto current = writeSection([&] { writeSystemState(source); });
  // Items 1 to 20 take 162 bytes, item 22 four more, item 23 eight more.
  const std::vector<uint8_t> v97(current.begin(), current.begin() + 166);
  std::vector<uint8_t> v96(current.begin(), current.begin() + 162);
  for (uint8_t b : {0xEE, 0xEE, 0xEE, 0xEE}) v96.push_back(b);  // the extra int32 of old files
  v96.insert(v96.end(), current.begin() + 162, current.begin() + 166);
  // Version 99 ends after item 23: 162 + 4 + 8 = 174 bytes.
  const std::vector<uint8_t> v99(current.begin(), current.begin() + 174);

  for (const auto& [bytes, version] : {std::pair{v96, int16_t{96}}, {v97, int16_t{97}}, {v99, int16_t{99}}}) {
    beginSaveRead(bytes, version);
    SystemState read;
    ASSERT_TRUE(readSystemState(read)) << version;
    EXPECT_EQ(saveBuffer.position, static_cast<int32_t>(bytes.size())) << version;
    EXPECT_EQ(read.scrollSetting, 6) << version;
    // Versions below 98 leave systemValue73 at its default, 0.
    EXPECT_EQ(read.systemValue73, version >= 98 ? 1 : 0) << version;
    // Fields past item 23 keep their defaults in all three versions.
    EXPECT_EQ(read.transitionRule, -1);
    EXPECT_EQ(read.transitionValue, 20);
    EXPECT_EQ(read.followerAttachedGraphics, std::vector<int32_t>(5, -1));
    EXPECT_EQ(read.keyConfig.keyboardCancel, 145);
    EXPECT_EQ(read.savedText4, "");
  }
}

TEST_F(SystemStateTest, ListsGrowButNeverShrink) {
  SystemState source;
  source.fontSlotNames = {"x", "y", "z"};
  const auto bytes = writeSection([&] { writeSystemState(source); });
  beginSaveRead(bytes, saveFormatVersion);
  SystemState read;
  read.fontSlotNames = {"1", "2", "3", "4", "5"};
  ASSERT_TRUE(readSystemState(read));
  // Saved entries overwrite the first three, and slots past the saved count stay as they were.
  EXPECT_EQ(read.fontSlotNames, (std::vector<std::string>{"x", "y", "z", "4", "5"}));
}

TEST_F(SystemStateTest, SavedLanguageSwitchesOnlyTheLiveGame) {
  SystemState source;
  source.languageOverride = 5;
  const auto bytes = writeSection([&] { writeSystemState(source); });
  currentLanguage = 0;
  beginSaveRead(bytes, saveFormatVersion);
  SystemState snapshot;
  // Reading into a snapshot leaves the language alone; only a read into the live systemState
  // switches it, here to 1 for a saved 5.
  ASSERT_TRUE(readSystemState(snapshot));
  EXPECT_EQ(currentLanguage, 0);
  beginSaveRead(bytes, saveFormatVersion);
  ASSERT_TRUE(readSystemState(systemState));
  EXPECT_EQ(currentLanguage, 1);

  // A saved -1 leaves the language unchanged.
  source.languageOverride = -1;
  currentLanguage = 0;
  const auto keep = writeSection([&] { writeSystemState(source); });
  beginSaveRead(keep, saveFormatVersion);
  ASSERT_TRUE(readSystemState(systemState));
  EXPECT_EQ(currentLanguage, 0);
}

TEST_F(SystemStateTest, ShortBufferStopsWithFieldsKept) {
  const auto bytes = writeSection([&] { writeSystemState(unusualState()); });
  const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 140);  // inside item 17
  beginSaveRead(cut, saveFormatVersion);
  SystemState read;
  EXPECT_FALSE(readSystemState(read));
  // The overrun flag is set, and fields past the cut keep the reader's defaults.
  EXPECT_EQ(saveBuffer.overrun, 1);
  EXPECT_EQ(read.heroAttachedGraphic, -2);  // item 16 was read
  EXPECT_EQ(read.keyRepeatInterval, 5);
  EXPECT_EQ(read.systemValue41, SystemState().systemValue41);
}

TEST_F(SystemStateTest, CopiesNeverReleaseTheLiveCaptureImages) {
  showSmallScreenOf(kitMakeColor(10, 20, 30));

  // captureScreen(2) fills the screen capture image.
  ASSERT_EQ(systemState.captureScreen(2), 1);
  const int32_t image = systemState.screenCaptureImage;
  ASSERT_NE(image, -1);
  {
    SystemState snapshot = systemState;  // a save snapshot's copy
    EXPECT_EQ(snapshot.screenCaptureImage.get(), image);
    SystemState other;
    other = snapshot;
  }
  EXPECT_EQ(kitGetSoftImagePixel(image, 3, 3) & 0xFFFFFFu, 0x0A141Eu);

  // A copy assigned back over the live state keeps the image.
  SystemState copy = systemState;
  systemState = copy;
  EXPECT_EQ(kitGetSoftImagePixel(image, 3, 3) & 0xFFFFFFu, 0x0A141Eu);

  // A fresh state assigned over the live one releases it.
  systemState = SystemState();
  // Once released, making a graph from the image fails with -1.
  EXPECT_EQ(kitCreateGraphFromSoftImage(image), -1);
}

// A capture taken again: the new graph shows the new frame, while a cell
// cut from the old capture (a picture may still hold one) keeps the old.
TEST_F(SystemStateTest, CaptureTakenAgainLeavesCellsOfTheOldOne) {
  showSmallScreenOf(kitMakeColor(10, 20, 30));
  ASSERT_EQ(systemState.captureScreen(1), 1);
  // A 4 x 4 cell cut at 2, 2 from the map capture graph stands for a picture holding part of it.
  const int32_t oldCell = kitDeriveGraph(2, 2, 4, 4, systemState.mapCapture);
  // The first pass retakes the capture while the cell is held; the second releases the cell first,
  // so both paths are covered.
  for (const bool cellHeld : {true, false}) {
    SCOPED_TRACE(cellHeld ? "a cell of the old capture held" : "none held");
    if (!cellHeld) kitReleaseHandle(oldCell);
    const uint32_t colour = cellHeld ? kitMakeColor(200, 100, 50) : kitMakeColor(1, 2, 3);
    kitDrawBox(0, 0, 16, 12, colour, 1);
    // Both flags are reset so that captureScreen takes a new map capture in this frame.
    systemState.mapCaptureRequested = 1;
    systemState.mapCapturedThisFrame = 0;
    ASSERT_EQ(systemState.captureScreen(1), 1);
    EXPECT_EQ(kitGetSoftImagePixel(systemState.mapCaptureImage, 5, 5) & 0xFFFFFFu, colour & 0xFFFFFFu);
    EXPECT_EQ(kitGetGraphPixel(systemState.mapCapture, 5, 5) & 0xFFFFFFu, colour & 0xFFFFFFu);
    if (cellHeld) {
      // Cell pixel 1, 1 is graph pixel 3, 3, and it must still show the first colour.
      EXPECT_EQ(kitGetGraphPixel(oldCell, 1, 1) & 0xFFFFFFu, 0x0A141Eu);
    }
  }
  // Remade after graphics are lost, the graph shows the last capture.
  kitDeleteAllGraphs();
  // After every graph is deleted, a graph remade from the held image shows the last frame drawn,
  // 1, 2, 3.
  const int32_t remade = kitCreateGraphFromSoftImage(systemState.mapCaptureImage);
  EXPECT_EQ(kitGetGraphPixel(remade, 5, 5) & 0xFFFFFFu, 0x010203u);
}

}  // namespace
