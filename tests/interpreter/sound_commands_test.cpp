// The sound command run by the interpreter: where the item comes from,
// stops, SE groups, file names with their overrides, loading ahead and
// releasing, values read from variables, and short or odd commands.

#include <string>
#include <vector>

#include "../media/sound_test_support.h"
#include "data/database_access.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/interpreter_run_loop.h"
#include "media/sound_by_name.h"
#include "platform/clock.h"
#include "script_harness.h"

namespace {

using script::var;

// Command code that run() puts first in each test's one sound command.
constexpr int32_t kSound = 140;

// Packed settings of the command.
constexpr int32_t settings(int32_t operation, int32_t kind, int32_t item, int32_t source = 0) {
  // Operation in bits 0–3, kind in bits 4–7, item in bits 8–23 (masked to 16 bits) and source from
  // bit 24; for example settings(1, 2, 5, 2) is 1 | 0x20 | 0x500 | 0x2000000 = 0x02000521.
  return operation | (kind << 4) | ((item & 0xFFFF) << 8) | (source << 24);
}
// An item field of all ones stops the kind, with argument 2 as its fade.
constexpr int32_t kStop = 0xFFFF;
// Source 0 takes the item from the settings bits; 1 takes argument 3 as the item, read through a
// variable when it names one; 2 takes a file name from the text.
constexpr int32_t kFromArgument = 1, kFromFile = 2;
constexpr int32_t kPlay = 0, kLoadAhead = 1, kRelease = 2, kReleaseIdle = 3;

class SoundCommandTest : public SoundManagerTest {
 protected:
  void SetUp() override {
    SoundManagerTest::SetUp();
    screenState.sceneState = 1;
    // Each set holds 100 values, so every index used here, kAfter included, must stay below 100.
    variableStore.variableSets.assign(10, std::vector<int32_t>(100, 0));
    variableStore.stringVariables.assign(10, "");
  }
  void TearDown() override {
    interpreter_ = EventInterpreter();
    SoundManagerTest::TearDown();
  }

  // Set to 1 by the command after the sound command, so seeing 1 proves that the sound command
  // moved on within the same frame.
  static constexpr int32_t kAfter = 90;

  // One sound command (arguments after the code), run as a whole script in
  // one frame.
  void run(std::vector<int32_t> arguments, std::vector<std::string> texts = {}) {
    ScriptBuilder script;
    script.add(kSound, std::move(arguments), std::move(texts)).set(var(kAfter), 1);
    // Cleared first, so a 1 left by an earlier run cannot pass the check.
    variable(kAfter) = 0;
    interpreter_ = EventInterpreter();
    resetInterpreter(interpreter_);
    startCommands(interpreter_, script.shared());
    // Resets the frame's step count and start time as a new frame would, so each run has the full
    // budget.
    screenState.frameCommandSteps = 0;
    screenState.updateTimes[0] = kitGetUs();
    runInterpreter(interpreter_);
    // A fatal assertion in this helper leaves only run(); the test carries on after it.
    ASSERT_EQ(variable(kAfter), 1) << "the command never waits";
  }

  static int32_t& variable(int32_t n) { return variableStore.variableSets[0][static_cast<size_t>(n)]; }

  EventInterpreter interpreter_;
  KitManualClock clock_{1'000'000};
  KitScopedClock scopedClock_{clock_};
};

TEST_F(SoundCommandTest, TheItemComesFromTheSettingsAVariableOrAFileName) {
  struct Case {
    const char* what;
    std::vector<int32_t> arguments;
    std::vector<std::string> texts;
    int kind;
    int32_t item;
    std::string file;
  };
  // Variable 3 holds 2, so the "variable" case plays item 2; a file name takes a slot of 5 or
  // above; source 3 stops the kind, leaving item -1 and no file.
  const std::vector<Case> cases = {
      {"bits", {settings(kPlay, kSoundBgm, 1), 0}, {}, kSoundBgm, 1, "bgm/b.wav"},
      {"variable", {settings(kPlay, kSoundBgm, 0, kFromArgument), 0, var(3)}, {}, kSoundBgm, 2, "bgm/c.wav"},
      {"literal argument", {settings(kPlay, kSoundBgs, 0, kFromArgument), 0, 1}, {}, kSoundBgs, 1, "bgs/wind.wav"},
      {"file", {settings(kPlay, kSoundBgm, 0, kFromFile), 0, 0, 0, 0, 0, 0}, {"bgm/b.wav"}, kSoundBgm, 5, "bgm/b.wav"},
      {"short command", {settings(kPlay, kSoundBgs, 0)}, {}, kSoundBgs, 0, "bgs/rain.wav"},
      {"unnamed source stops", {settings(kPlay, kSoundBgm, 1, 3), 0}, {}, kSoundBgm, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a fresh manager with BGM item 0 playing, so the stop case has
    // something to stop.
    soundManager = SoundManager();
    sizeSoundTables();
    systemState.bgmItem = systemState.bgsItem = -1;
    playSound(kSoundBgm, 0, 0, 0, -1);
    variable(3) = 2;
    run(c.arguments, c.texts);
    if (c.kind == kSoundBgm) {
      EXPECT_EQ(systemState.bgmItem, c.item);
      EXPECT_EQ(systemState.bgmFile, c.file);
      // A stopped BGM has no playing handle left to check.
      if (c.item >= 0) {
        EXPECT_EQ(kitIsSoundPlaying(soundManager.bgmHandle), 1);
      }
    } else {
      EXPECT_EQ(systemState.bgsItem, c.item);
      EXPECT_EQ(systemState.bgsFile, c.file);
      EXPECT_EQ(kitIsSoundPlaying(soundManager.bgsHandle), 1);
    }
    EXPECT_EQ(reportCount(), 0);
  }
}

TEST_F(SoundCommandTest, ItemBits65535StopWithTheFadeOfArgumentTwo) {
  run({settings(kPlay, kSoundBgm, 0), 0});
  const int32_t a = soundManager.bgmHandle;
  levelTrace(2, {});
  run({settings(kPlay, kSoundBgm, kStop), 3});
  EXPECT_EQ(systemState.bgmItem, -1);
  // The fade total is argument 2 plus one: 3 gives 4, and a negative value counts as 0, which
  // gives 1 below.
  EXPECT_EQ(soundManager.bgmFadeTotal, 4);
  // Over the four fade steps the level drops by about a quarter of 250 each time, and then the
  // handle is released (-1).
  EXPECT_EQ(levelTrace(5, {a}), (std::vector<std::vector<int>>{{250}, {187}, {125}, {62}, {-1}}));

  // A fade from a variable that went negative counts as none.
  run({settings(kPlay, kSoundBgm, 1), var(4)});
  variable(4) = -30;
  run({settings(kPlay, kSoundBgm, 2), var(4)});
  EXPECT_EQ(soundManager.bgmFadeTotal, 1);
}

TEST_F(SoundCommandTest, AnSeItemFromAVariableAndTheStopOfOneGroup) {
  variable(5) = 1;
  // Argument 7 is the group: this SE joins group 7, and the next joins group 0.
  run({settings(kPlay, kSoundSe, 0, kFromArgument), 0, var(5), 0, 0, 0, 7});  // group 7
  run({settings(kPlay, kSoundSe, 1), 0, 0, 0, 0, 0, 0});                    // group 0
  // A command too short to hold a group plays the listed sound itself.
  run({settings(kPlay, kSoundSe, 0), 0});
  ASSERT_EQ(soundManager.playingSe.size(), 3u);
  EXPECT_EQ(soundManager.playingSe.seGroups, (std::vector<int32_t>{7, 0, 0}));
  updateSound();
  // The entry in group 7 plays a copy with its own handle, not the item's listed handle, so the
  // two are checked apart.
  const int32_t copy = soundManager.playingSe.seHandles[0];
  const int32_t listed = itemSoundHandle(kSoundSe, 1);
  EXPECT_NE(copy, listed);
  EXPECT_EQ(kitIsSoundPlaying(copy), 1);
  EXPECT_EQ(kitIsSoundPlaying(listed), 1);

  // Stopping group 7 releases only that group's copy; the listed sound and both group 0 entries go
  // on.
  run({settings(kPlay, kSoundSe, kStop), 0, 0, 0, 0, 0, 7});
  EXPECT_EQ(kitIsSoundPlaying(copy), -1) << "a stopped copy is released";
  EXPECT_EQ(kitIsSoundPlaying(listed), 1);
  EXPECT_EQ(soundManager.playingSe.seGroups, (std::vector<int32_t>{0, 0}));
}

TEST_F(SoundCommandTest, FileModeTakesVolumeTempoAndLoopStartFromItsArguments) {
  struct Case {
    const char* what;
    std::vector<int32_t> arguments;  // after the settings
    int32_t volume, tempo, loopMs, startMs;
  };
  const std::vector<Case> cases = {
      {"zeros mean 100 %", {0, 0, 0, 0, 0, 0}, 100, 100, 0, 0},
      {"given", {0, 0, 0, 60, 150, 500}, 60, 150, 500, 0},
      {"from variables", {0, 0, 0, var(6), var(7), var(8)}, 40, 80, 250, 0},
      {"start position", {0, 0, 1000, 0, 0, 0}, 100, 100, 0, 1000},
      {"short: defaults", {0}, 100, 100, 0, 0},
  };
  variable(6) = 40;
  variable(7) = 80;
  variable(8) = 250;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stopping first means each case plays the file anew instead of changing a BGM that is already
    // playing.
    run({settings(kPlay, kSoundBgm, kStop), 0});
    levelTrace(2, {});
    std::vector<int32_t> arguments = {settings(kPlay, kSoundBgm, 0, kFromFile)};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    run(arguments, {"bgm/a.wav"});
    const int32_t slot = systemState.bgmItem;
    ASSERT_GE(slot, 5);
    // Row `slot` of the system database, type 1, keeps the volume, tempo and loop ms in columns 1
    // to 3.
    EXPECT_EQ(getDatabaseInt(systemDatabase, 1, slot, 1), c.volume);
    EXPECT_EQ(getDatabaseInt(systemDatabase, 1, slot, 2), c.tempo);
    EXPECT_EQ(getDatabaseInt(systemDatabase, 1, slot, 3), c.loopMs);
    const int32_t h = soundManager.bgmHandle;
    // Tempo scales the 48,000 Hz rate, so 150 gives 72,000; a loop start of 500 ms sits at 500 ×
    // 48 = 24,000 samples.
    EXPECT_EQ(kitGetSoundFrequency(h), 48000 * c.tempo / 100);
    EXPECT_EQ(kitGetSoundLoopPointSamples(h), int64_t{c.loopMs} * 48);
    EXPECT_EQ(kitGetSoundPosition(h), c.startMs);
  }
  // An SE by file has no loop start: argument 7 is its group.
  run({settings(kPlay, kSoundSe, 0, kFromFile), 0, 0, 0, 0, 0, 3}, {"se/ok.wav"});
  EXPECT_EQ(soundManager.playingSe.seGroups, (std::vector<int32_t>{3}));
}

TEST_F(SoundCommandTest, FileModeNamingThePlayingBgmChangesItsVolumeInPlace) {
  run({settings(kPlay, kSoundBgm, 0, kFromFile), 0, 0, 0, 0, 0, 0}, {"bgm/a.wav"});
  const int32_t h = soundManager.bgmHandle;
  const int32_t item = systemState.bgmItem;
  levelTrace(2, {});
  const std::vector<std::string> log =
      calls([&] { run({settings(kPlay, kSoundBgm, 0, kFromFile), 3, 0, 0, 50, 0, 0}, {"bgm/a.wav"}); });
  for (const std::string& line : log) EXPECT_NE(line.rfind("play", 0), 0u) << line;
  EXPECT_EQ(soundManager.bgmHandle, h);
  EXPECT_EQ(systemState.bgmItem, item);
  EXPECT_EQ(soundManager.bgmFadeTotal, 4);
  // The level falls from 250 at 100 % to 125 at 50 %.
  EXPECT_EQ(levelTrace(5, {h}), (std::vector<std::vector<int>>{{250}, {217}, {187}, {155}, {125}}));
}

TEST_F(SoundCommandTest, FileModeWithAnEmptyNameStopsTheKind) {
  run({settings(kPlay, kSoundBgm, 0), 0});
  run({settings(kPlay, kSoundBgm, 0, kFromFile), 0, 0, 0, 0, 0, 0}, {""});
  EXPECT_EQ(systemState.bgmItem, -1);

  run({settings(kPlay, kSoundSe, 0), 0, 0, 0, 0, 0, 4});
  run({settings(kPlay, kSoundSe, 1), 0, 0, 0, 0, 0, 0});
  updateSound();
  // Group 4 from argument 7, delay 0: that group stops at once.
  run({settings(kPlay, kSoundSe, 0, kFromFile), 0, 0, 0, 0, 0, 4}, {""});
  EXPECT_EQ(soundManager.playingSe.seGroups, (std::vector<int32_t>{0}));
  // Without a text at all the name is empty too.
  run({settings(kPlay, kSoundSe, 0, kFromFile), 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(soundManager.playingSe.size(), 0u);
  EXPECT_EQ(reportCount(), 0);
}

TEST_F(SoundCommandTest, FileNamesHaveTheirValueCodesFilledIn) {
  variableStore.stringVariables[2] = "c";
  run({settings(kPlay, kSoundBgm, 0, kFromFile), 0, 0, 0, 0, 0, 0}, {"bgm/\\s[2].wav"});
  EXPECT_EQ(systemState.bgmFile, "bgm/c.wav");
  EXPECT_EQ(kitIsSoundPlaying(soundManager.bgmHandle), 1);

  // "INITIALIZE" clears the BGM item and releases every loaded sound.
  run({settings(kPlay, kSoundBgm, 0, kFromFile), 0, 0, 0, 0, 0, 0}, {"INITIALIZE"});
  EXPECT_EQ(systemState.bgmItem, -1);
  EXPECT_EQ(kitGetSoundCount(), 0);
}

TEST_F(SoundCommandTest, LoadAheadReleaseAndReleaseOfWhatIsIdle) {
  run({settings(kLoadAhead, kSoundSe, 1), 0});
  const int32_t se = itemSoundHandle(kSoundSe, 1);
  ASSERT_NE(se, 0);
  // The handle checks read 1 for playing, 0 for loaded but idle, and -1 for a handle that no
  // longer exists.
  EXPECT_EQ(kitIsSoundPlaying(se), 0) << "loaded, not played";
  run({settings(kRelease, kSoundSe, 1), 0});
  EXPECT_EQ(itemSoundHandle(kSoundSe, 1), 0);
  EXPECT_EQ(kitIsSoundPlaying(se), -1);

  // From a variable: -1 releases nothing; -2 neither loads nor plays.
  run({settings(kLoadAhead, kSoundSe, 0), 0});
  variable(9) = -1;
  // Item -1 releases nothing, so SE item 0 stays loaded.
  run({settings(kRelease, kSoundSe, 0, kFromArgument), 0, var(9)});
  EXPECT_NE(itemSoundHandle(kSoundSe, 0), 0);
  variable(9) = -2;
  const std::vector<std::string> log = calls([&] {
    run({settings(kLoadAhead, kSoundBgm, 0, kFromArgument), 0, var(9)});
    run({settings(kPlay, kSoundSe, 0, kFromArgument), 0, var(9)});
    run({settings(kRelease, kSoundBgs, 0, kFromArgument), 0, var(9)});
  });
  // Item -2 makes no sound call at all, whether loading, playing or releasing.
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(soundManager.playingSe.seHandles.empty());
  // Any other negative item names no entry: reported once, nothing loaded.
  variable(9) = -5;
  const int sounds = kitGetSoundCount();
  run({settings(kLoadAhead, kSoundBgs, 0, kFromArgument), 0, var(9)});
  EXPECT_EQ(reportCount(), 1);
  EXPECT_EQ(kitGetSoundCount(), sounds);
  // The caught report is cleared, so the final count covers only the idle release.
  reports().clear();

  // Releasing what is idle spares the playing BGM, whatever the item bits.
  run({settings(kPlay, kSoundBgm, 0), 0});
  run({settings(kLoadAhead, kSoundBgs, 1), 0});
  // Releasing what is idle frees the loaded BGS 1 and SE 0 but keeps the playing BGM 0, whatever
  // kind and item the settings name.
  run({settings(kReleaseIdle, kSoundSe, 2), 0});
  EXPECT_NE(itemSoundHandle(kSoundBgm, 0), 0);
  EXPECT_EQ(itemSoundHandle(kSoundBgs, 1), 0);
  EXPECT_EQ(itemSoundHandle(kSoundSe, 0), 0);
  EXPECT_EQ(reportCount(), 0);
}

TEST_F(SoundCommandTest, KindsAndOperationsWithoutAMeaningDoNothing) {
  run({settings(kPlay, kSoundBgm, 0), 0});
  const int sounds = kitGetSoundCount();
  const std::vector<std::string> log = calls([&] {
    for (int32_t kind : {3, 15})
      for (int32_t source : {0, kFromFile}) run({settings(kPlay, kind, 0, source), 0, 0, 0, 0, 0, 0}, {"bgm/b.wav"});
    // Operation 4 and operation 15 have no meaning here, so even the stop bits do nothing.
    run({settings(4, kSoundBgm, kStop), 0});
    run({settings(15, kSoundSe, 0), 0});
    run({});  // not even the settings
  });
  // BGM item 0 is still the one playing, and no sound was added.
  EXPECT_EQ(systemState.bgmItem, 0);
  EXPECT_EQ(kitGetSoundCount(), sounds);
  EXPECT_EQ(reportCount(), 0);
  // The empty command reads as settings 0: play BGM item 0, already playing.
  EXPECT_TRUE(log.empty());
}

}  // namespace
