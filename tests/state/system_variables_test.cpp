// System variables and strings: reads, writes, clamps and what a write
// changes elsewhere, in the live store and in a save snapshot's store.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "core/game_ini_settings.h"
#include "core/random.h"
#include "core/screen_geometry.h"
#include "platform/window.h"
#include "state/save_snapshot.h"
#include "state/system_variables.h"
#include "state_test_support.h"

namespace {

// Location base of the system strings: kSysString + n addresses system string n, as kSysVar + n
// addresses integer system variable n in read and write below.
constexpr int32_t kSysString = 9900000;

class SystemVariablesTest : public GameStateFixture {
 protected:
  // Pins tile size at 32 and screen scale at 1 so every test reads figures against the same
  // geometry, and keeps the ini settings so tests may change them freely.
  void SetUp() override {
    GameStateFixture::SetUp();
    savedTile_ = tileSize;
    savedScale_ = screenScale;
    tileSize = 32;
    screenScale = 1;
    savedIni_ = gameIniSettings;
  }
  // Puts back the tile size, scale and ini settings kept in SetUp, so nothing a test changed there
  // reaches the next test.
  void TearDown() override {
    tileSize = savedTile_;
    screenScale = savedScale_;
    gameIniSettings = savedIni_;
    GameStateFixture::TearDown();
  }
  // Both helpers go through the live variableStore's integer location interface, so a write takes
  // the same path as any other location write.
  int32_t read(int32_t n) { return variableStore.readLocationInt(kSysVar + n); }
  void write(int32_t n, int32_t value) { variableStore.writeLocationInt(kSysVar + n, value); }

  int32_t savedTile_ = 0, savedScale_ = 1;
  GameIniSettings savedIni_;
};

TEST_F(SystemVariablesTest, WritesStoreClampOrIgnoreAsTheTableSays) {
  struct Row {
    int32_t n;
    int32_t written;
    int32_t readBack;
  };
  // Each row is one write and the value read straight after it. Worked cases: 129 clamps 20000 to
  // 10000; 131 and 132 clamp to plus or minus 99999; 5 keeps the low 16 bits, 0x12345 giving
  // 0x2345; 6 wraps 70000 to 4464; 12, 31, 113 and 143 read 0 after a write of 1 or more; 200
  // reads -1.
  const Row rows[] = {
      {0, 12, 12},          {1, -1, 16},           {1, 40, 40},          {2, -1, 304},
      {3, -1, 320},         {4, -1, 170},          {5, 0x12345, 0x2345}, {6, 70000, 70000 - 65536},
      {14, 0x1FF, -1},      {15, 0, 1},            {16, -5, 1},          {22, 9, 3},
      {22, -2, 0},          {23, -1, 0},           {24, 1, 0},           {25, 4, 4},
      {36, 65537, 1},       {42, 7, 3},            {74, 5, 1},           {74, 0, 0},
      {87, -2, -2},         {91, 3, 3},            {100, -10, 0},        {102, 55, 55},
      {120, 5, 2},          {122, 4, 1},           {123, -4, 0},         {125, 11, 10},
      {125, 0, 1},          {127, 2, 1},           {129, 20000, 10000},  {130, -1, 0},
      {131, 100000, 99999}, {132, -100000, -99999}, {134, 5, 1},         {135, 0, 0},
      {12, 1, 0},           {31, 99, 0},           {113, 7, 0},          {143, 1, 0},
      {200, 1, -1},         {34, 1, -1},           {115, 1, 314},
  };
  // Rows run in order on one store, so a variable listed twice (1, 22, 74, 125) sees its earlier
  // row's write before the next one.
  for (const Row& r : rows) {
    write(r.n, r.written);
    EXPECT_EQ(read(r.n), r.readBack) << "system variable " << r.n << " written " << r.written;
  }
}

// On the live store a frame skip of 3 is held at 2 and passed on to the draw rate and the ini
// settings. Through a snapshot's store the 3 lands unclamped in the snapshot's own state, and the
// live level stays 2.
TEST_F(SystemVariablesTest, FrameSkipClampsOnlyTheRunningGame) {
  write(33, 3);
  EXPECT_EQ(systemState.frameSkipLevel, 2);
  EXPECT_FLOAT_EQ(systemState.drawRateFactor, 0.25f);
  EXPECT_EQ(gameIniSettings.frameSkip, 2);

  SaveSnapshot snapshot;
  snapshot.variables.writeLocationInt(kSysVar + 33, 3);
  EXPECT_EQ(snapshot.systemState.frameSkipLevel, 3);
  EXPECT_EQ(systemState.frameSkipLevel, 2);
}

TEST_F(SystemVariablesTest, KeyboardSlotsSwapAndRefuseOutOfRange) {
  // Slots 52 and 53 are read first so the test works whatever keys the fixture starts with.
  const int32_t decide = read(52), cancel = read(53);
  // 99 is out of range, so slot 52 keeps its key.
  write(52, 99);
  EXPECT_EQ(read(52), decide);
  // Giving slot 52 the key slot 53 holds swaps the two, so 53 then holds 52's former key and no
  // key sits in both slots.
  write(52, cancel);
  EXPECT_EQ(read(52), cancel);
  EXPECT_EQ(read(53), decide);
}

// A snapshot's store reads variable 25 from its own state (6, not the live 2) but variable 21 from
// the live state (4, not the snapshot's 9). A store whose linkedSystemState is null reads 0 for
// 25.
TEST_F(SystemVariablesTest, ASnapshotReadsItsOwnStateButLiveValues) {
  SaveSnapshot snapshot;
  snapshot.systemState.lastSaveSlot = 6;
  systemState.lastSaveSlot = 2;
  systemState.systemValue21 = 4;
  snapshot.systemState.systemValue21 = 9;
  EXPECT_EQ(snapshot.variables.readLocationInt(kSysVar + 25), 6);
  EXPECT_EQ(snapshot.variables.readLocationInt(kSysVar + 21), 4);
  VariableStore unlinked;
  unlinked.linkedSystemState = nullptr;
  EXPECT_EQ(unlinked.readLocationInt(kSysVar + 25), 0);
}

TEST_F(SystemVariablesTest, LiveFiguresStayInTheirRanges) {
  // Variable 30 is read five times, and every read must stay at or below 1999.
  for (int i = 0; i < 5; ++i) EXPECT_LE(read(30), 1999);
  EXPECT_GE(read(77), 2000);
  EXPECT_GE(read(78), 1);
  EXPECT_LE(read(78), 12);
  // Writing 12345 to 110 twice must leave the same value at location 8001000 both times, so that
  // value follows from what was written to 110.
  write(110, 12345);
  const int32_t a = variableStore.readLocationInt(8000000 + 1000);
  write(110, 12345);
  EXPECT_EQ(variableStore.readLocationInt(8000000 + 1000), a);
}

TEST_F(SystemVariablesTest, StringsReadAndWriteTheirTargets) {
  // The null second argument is passed for every string write in these tests.
  variableStore.writeLocationString(kSysString + 26, nullptr, "before ");
  EXPECT_EQ(systemState.systemText1, "before ");
  // Writing string 30 both stores the panorama name and raises panoramaChanged.
  variableStore.writeLocationString(kSysString + 30, nullptr, "pano.png");
  EXPECT_EQ(systemState.panoramaFile, "pano.png");
  EXPECT_EQ(screenState.panoramaChanged, 1);
  const std::string escaped("\x01\x02\x01", 3);
  // The three-byte block between Chara and Sub and the doubled slash each end up as one slash.
  // graphicKind becomes -1, and string 10 reads back the cleaned name rather than what was
  // written.
  variableStore.writeLocationString(kSysString + 10, nullptr, "Chara" + escaped + "Sub//hero$.png");
  EXPECT_EQ(player.graphicName, "Chara/Sub/hero$.png");
  EXPECT_EQ(player.graphicKind, -1);
  EXPECT_EQ(variableStore.readLocationString(kSysString + 10), "Chara/Sub/hero$.png");
  // Strings 11 and 12 address followers[0] and followers[1], so string 10 + k + 1 is follower k.
  variableStore.writeLocationString(kSysString + 12, nullptr, "f.png");
  EXPECT_EQ(player.followers[1].graphicName, "f.png");
  EXPECT_EQ(variableStore.readLocationString(kSysString + 7), "");
  screenState.choiceOptionTexts[3] = "row 4";
  // String 43 reads choiceOptionTexts[3], the fourth option.
  EXPECT_EQ(variableStore.readLocationString(kSysString + 43), "row 4");
  EXPECT_FALSE(variableStore.readLocationString(kSysString + 1).empty());
}

// Unescaped in place, a long name took minutes or more.
TEST_F(SystemVariablesTest, LongGraphicNamesAreUnescapedWhole) {
  const std::string escaped("\x01\x02\x01", 3);
  std::string blocks;
  // 2^20 blocks of three bytes, about 3 MiB on each side of the slash written below.
  for (int i = 0; i < (1 << 20); ++i) blocks += escaped;
  // 4 MiB of slashes between Chara and hero.png must collapse to one.
  variableStore.writeLocationString(kSysString + 10, nullptr, "Chara" + std::string(size_t{4} << 20, '/') + "hero.png");
  EXPECT_EQ(player.graphicName, "Chara/hero.png");
  variableStore.writeLocationString(kSysString + 11, nullptr, "a" + blocks + "/" + blocks + "b");
  EXPECT_EQ(player.followers[0].graphicName, "a/b");
}

// The time zone of the process for one test.
class TimeZone {
 public:
  // tzset is called after setenv so the C library's local time picks up the new zone before
  // read(76).
  explicit TimeZone(const char* zone) {
    if (const char* was = std::getenv("TZ")) kept_ = was;
    setenv("TZ", zone, 1);
    tzset();
  }
  // Unsetting TZ, rather than setting it empty, brings back the process default when there was no
  // TZ before.
  ~TimeZone() {
    if (kept_) setenv("TZ", kept_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  // A copy would restore the kept zone twice, so copying is refused.
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  // Stays empty when TZ was unset at construction.
  std::optional<std::string> kept_;
};

TEST_F(SystemVariablesTest, DaylightSavingIsThePlayersLocalFlag) {
  struct Case {
    const char* zone;
    int32_t utcSwitch, offset, expected;
  };
  // A zone whose summer time lasts the whole year, and one without any.
  const Case cases[] = {
      {"XST5XDT,0/0,J365/25", 0, 0, 1},
      {"XST5XDT,0/0,J365/25", 1, 0, 1},
      {"XST5XDT,0/0,J365/25", 0, 86400 * 200, 1},
      {"UTC0", 0, 0, 0},
      {"UTC0", 1, 3600, 0},
  };
  for (const Case& c : cases) {
    // Made inside the loop, so each case's zone is restored before the next case sets its own.
    TimeZone zone(c.zone);
    // Whatever utcSwitch and offset hold, variable 76 gives the local zone's summer-time flag: 1
    // for the all-year zone, even 200 days on, and 0 for UTC0.
    screenState.systemValue75 = c.utcSwitch;
    screenState.systemValue83 = c.offset;
    EXPECT_EQ(read(76), c.expected) << c.zone << " utc " << c.utcSwitch;
  }
}

// Variables 96 and 98 start at 100 and read back what is written, while the systemState tempos
// kept with a save stay untouched.
TEST_F(SystemVariablesTest, FrequenciesGoToTheSoundManagerNotTheSave) {
  const int32_t bgmSaved = systemState.bgmTempoPlayed, bgsSaved = systemState.bgsTempoPlayed;
  EXPECT_EQ(read(96), 100);
  EXPECT_EQ(read(98), 100);
  write(96, 150);
  write(98, 40);
  EXPECT_EQ(read(96), 150);
  EXPECT_EQ(read(98), 40);
  EXPECT_EQ(systemState.bgmTempoPlayed, bgmSaved);
  EXPECT_EQ(systemState.bgsTempoPlayed, bgsSaved);

  // A snapshot's store changes what plays, never the snapshot.
  SaveSnapshot snapshot;
  const int32_t snapshotSaved = snapshot.systemState.bgmTempoPlayed;
  snapshot.variables.writeLocationInt(kSysVar + 96, 75);
  EXPECT_EQ(read(96), 75);
  EXPECT_EQ(snapshot.variables.readLocationInt(kSysVar + 96), 75);
  EXPECT_EQ(snapshot.systemState.bgmTempoPlayed, snapshotSaved);
  // The fixture restores neither frequency, so they go back to 100 for later tests in the process.
  write(96, 100);
  write(98, 100);
}

// The window's variables act on the kit's window, headless in tests.
class WindowVariablesTest : public SystemVariablesTest {
 protected:
  // A 320 by 240 screen keeps the percentages below plain; if the kit fails to start, the ASSERT
  // ends SetUp and the test does not run.
  void SetUp() override {
    SystemVariablesTest::SetUp();
    savedWidth_ = screenWidth;
    savedHeight_ = screenHeight;
    screenWidth = 320;
    screenHeight = 240;
    kitSetScreenMode(320, 240, 32, 60);
    kitSetWindowScale(1.0, -1.0);
    // kitInit must return 0 for the window tests to run.
    ASSERT_EQ(kitInit(), 0);
    gameIniSettings.windowModeFlag = 1;
  }
  void TearDown() override {
    // The kit is ended before its mode, style and scale are reset and the screen size restored.
    kitEnd();
    kitSetWindowMode(1);
    kitSetWindowStyle(7);
    kitSetWindowScale(1.0, -1.0);
    screenWidth = savedWidth_;
    screenHeight = savedHeight_;
    SystemVariablesTest::TearDown();
  }
  // The largest size in percent at which the whole window fits the desktop.
  int32_t largestFitting() {
    int w = 0, h = 0;
    EXPECT_EQ(kitGetUsableDesktopSize(&w, &h), 0);
    // Worked example: a 1920 by 1080 usable desktop gives min(600, 450) = 450 percent.
    return std::min(w * 100 / 320, h * 100 / 240);
  }
  int32_t savedWidth_ = 0, savedHeight_ = 0;
};

TEST_F(WindowVariablesTest, WindowSizeIsKeptOnTheDesktopFromAnyStore) {
  const int32_t largest = largestFitting();
  // Above 100, so the 100 row fits and largest + 1 is a real overflow.
  ASSERT_GT(largest, 100);
  struct Row {
    int32_t written, readBack;
  };
  // Sizes below 25 percent, negative ones included, read 25; any size past the desktop reads the
  // largest fitting size.
  const Row rows[] = {{100, 100}, {10, 25}, {largest + 1, largest}, {1000000, largest}, {-5, 25}};
  for (const Row& r : rows) {
    write(137, r.written);
    EXPECT_EQ(read(137), r.readBack) << r.written;
  }
  SaveSnapshot snapshot;
  // A write through a snapshot's store resizes the live window too.
  snapshot.variables.writeLocationInt(kSysVar + 137, 100);
  EXPECT_EQ(read(137), 100);
}

TEST_F(WindowVariablesTest, WindowModeMaximisesAndRestores) {
  // After maximising, going back to mode 0 reads size 100, not the 150 written before it; mode 2
  // does the same, and the out-of-range 7 reads back as 0.
  write(137, 150);
  write(138, 1);
  EXPECT_EQ(read(138), 1);
  EXPECT_EQ(kitIsWindowMaximised(), 1);
  // Out of a maximised window the normal one comes back at its own size.
  write(138, 0);
  EXPECT_EQ(read(138), 0);
  EXPECT_EQ(read(137), 100);

  write(137, 150);
  write(138, 2);
  EXPECT_EQ(read(138), 2);
  write(138, 0);
  EXPECT_EQ(read(138), 0);
  EXPECT_EQ(read(137), 100);
  write(138, 7);
  EXPECT_EQ(read(138), 0);

  // Resizing leaves a maximised window.
  write(138, 1);
  // Writing a size while maximised returns the mode to 0 and keeps the new 120.
  write(137, 120);
  EXPECT_EQ(read(138), 0);
  EXPECT_EQ(read(137), 120);
}

}  // namespace
