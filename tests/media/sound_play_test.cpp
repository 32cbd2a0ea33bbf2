// Frame traces of the sound manager: BGM fades and cross-fades, restarts,
// BGS, SE delays and groups, stopSe, and requests it must refuse.

#include <algorithm>

#include "sound_test_support.h"

namespace {

using Trace = std::vector<std::vector<int>>;

TEST_F(SoundManagerTest, BgmFadesInFrameByFrameAndKeepsItsDescription) {
  playSound(kSoundBgm, 0, 4, 0, -1);
  const int32_t a = soundManager.bgmHandle;
  ASSERT_NE(a, 0);
  EXPECT_EQ(kitIsSoundPlaying(a), 1);
  EXPECT_EQ(levelTrace(7, {a}), (Trace{{0}, {50}, {100}, {150}, {200}, {250}, {250}}));
  EXPECT_EQ(soundManager.bgmFadeLeft, -1);
  EXPECT_EQ(systemState.bgmItem, 0);
  EXPECT_EQ(systemState.bgmFile, "bgm/a.wav");
  EXPECT_EQ(systemState.bgmVolumePlayed, 100);
  EXPECT_EQ(systemState.bgmTempoPlayed, 100);
  EXPECT_EQ(kitGetSoundFrequency(a), 48000);
}

TEST_F(SoundManagerTest, ACrossFadeCutByAThirdBgmSilencesTheFirstAtOnce) {
  playSound(kSoundBgm, 0, 0, 0, -1);
  const int32_t a = soundManager.bgmHandle;
  levelTrace(2, {});
  playSound(kSoundBgm, 1, 4, 0, -1);  // volume 80
  const int32_t b = soundManager.bgmHandle;
  EXPECT_EQ(levelTrace(2, {a, b}), (Trace{{250, 0}, {200, 40}}));

  playSound(kSoundBgm, 2, 4, 0, -1);  // volume 50, tempo 150
  const int32_t c = soundManager.bgmHandle;
  EXPECT_EQ(kitIsSoundPlaying(a), -1) << "released";
  EXPECT_EQ(soundManager.bgmFadingHandle, b);
  EXPECT_EQ(kitGetSoundFrequency(c), 72000);
  EXPECT_EQ(levelTrace(6, {b, c}), (Trace{{200, 0}, {160, 25}, {120, 50}, {80, 75}, {40, 100}, {-1, 125}}));
  EXPECT_EQ(soundManager.bgmFadingHandle, 0);
}

TEST_F(SoundManagerTest, BgmChangeWithoutFadeSwitchesOverTwoFrames) {
  playSound(kSoundBgm, 0, 0, 0, -1);
  const int32_t a = soundManager.bgmHandle;
  levelTrace(2, {});
  playSound(kSoundBgm, 1, 0, 0, -1);
  const int32_t b = soundManager.bgmHandle;
  EXPECT_EQ(levelTrace(3, {a, b}), (Trace{{250, 0}, {-1, 200}, {-1, 200}}));

  // A stop without fade also runs its counter through two frames.
  playSound(kSoundBgm, -1, 0, 0, -1);
  EXPECT_EQ(kitIsSoundPlaying(b), -1) << "a listed BGM stopped without fade goes at once";
  EXPECT_EQ(systemState.bgmItem, -1);
  EXPECT_TRUE(systemState.bgmFile.empty());
  levelTrace(2, {});
  EXPECT_EQ(soundManager.bgmFadeLeft, -1);
}

TEST_F(SoundManagerTest, TheCurrentBgmRestartsOnlyAtAPositionAndTheBgsNever) {
  playSound(kSoundBgm, 0, 0, 0, -1);
  playSound(kSoundBgs, 0, 0, 0, -1);
  name(soundManager.bgmHandle, "A");
  name(soundManager.bgsHandle, "R");
  levelTrace(2, {});
  EXPECT_TRUE(calls([] { playSound(kSoundBgm, 0, 0, 0, -1); }).empty());
  EXPECT_EQ(calls([] { playSound(kSoundBgm, 0, 0, 3000, -1); }),
            (std::vector<std::string>{"stop A 0", "seek A 144000", "play A 3 0"}));
  EXPECT_EQ(kitGetSoundPosition(soundManager.bgmHandle), 3000);
  EXPECT_TRUE(calls([] { playSound(kSoundBgs, 0, 7, 3000, -1); }).empty());
}

TEST_F(SoundManagerTest, BgsCrossFadesAndAChangeDuringAFadeLeavesNothingPlaying) {
  playSound(kSoundBgs, 0, 2, 0, -1);
  const int32_t rain = soundManager.bgsHandle;
  EXPECT_EQ(levelTrace(3, {rain}), (Trace{{0}, {82}, {165}}));
  EXPECT_EQ(systemState.bgsItem, 0);
  playSound(kSoundBgs, -1, 10, 0, -1);
  levelTrace(2, {});
  // Wind is not loaded yet when the next change comes: rain, still fading,
  // must not be left playing for ever.
  playSound(kSoundBgs, 1, 3, 0, -1);
  EXPECT_EQ(kitIsSoundPlaying(rain), -1);
  const int32_t wind = soundManager.bgsHandle;
  EXPECT_EQ(levelTrace(5, {wind}), (Trace{{0}, {25}, {50}, {75}, {100}}));
}

TEST_F(SoundManagerTest, SeDelaysCountFramesAndGroupsChooseCopies) {
  frameUnit = 2;
  std::vector<std::vector<std::string>> frames;
  playSound(kSoundSe, 0, 10, 0, 0);
  const int32_t listed = itemSoundHandle(kSoundSe, 0);
  name(listed, "ok");
  EXPECT_EQ(kitGetSoundVolume(listed), 250);
  for (int f = 0; f < 7; ++f) frames.push_back(calls(updateSound));
  for (int f = 0; f < 7; ++f)
    EXPECT_EQ(frames[static_cast<size_t>(f)].size(), f == 5 ? 1u : 0u) << "frame " << f;
  EXPECT_EQ(frames[5], (std::vector<std::string>{"play ok 1 1"}));

  // Group 0 again restarts the listed sound; group 5 plays a copy beside it.
  playSound(kSoundSe, 0, 0, 0, 5);
  const int32_t copy = soundManager.playingSe.seHandles.back();
  EXPECT_NE(copy, listed);
  name(copy, "copy");
  playSound(kSoundSe, 0, 0, 0, 0);
  EXPECT_EQ(calls(updateSound), (std::vector<std::string>{"play copy 1 1", "play ok 1 1"}));

  stopSe(5);
  EXPECT_EQ(kitIsSoundPlaying(copy), -1) << "a copy is released";
  EXPECT_EQ(kitIsSoundPlaying(listed), 1);
  EXPECT_EQ(soundManager.playingSe.seGroups, (std::vector<int32_t>{0, 0}));
  stopSe(0);
  EXPECT_EQ(kitIsSoundPlaying(listed), 0);
  EXPECT_EQ(soundManager.playingSe.size(), 0u);
}

TEST_F(SoundManagerTest, FinishedSesLeaveTheListAndStopRequestsWaitTheirDelay) {
  playSound(kSoundSe, 0, 0, 0, 0);
  playSound(kSoundSe, 0, 0, 0, 3);
  updateSound();
  const int32_t copy = soundManager.playingSe.seHandles[1];
  mix(1000);  // both have played their 480 frames
  updateSound();
  EXPECT_EQ(soundManager.playingSe.size(), 0u);
  EXPECT_EQ(itemSoundHandle(kSoundSe, 0), 0) << "unloaded until it is asked for again";
  EXPECT_EQ(kitIsSoundPlaying(copy), -1);

  // A delayed stop of group 4 stops the group 4 SE, not the group 0 one;
  // an SE due behind the stop request starts a frame later.
  playSound(kSoundSe, 1, 0, 0, 4);
  playSound(kSoundSe, 1, 0, 0, 0);
  playSound(kSoundSe, -1, 2, 0, 4);
  updateSound();
  const int32_t four = soundManager.playingSe.seHandles[0];
  const int32_t zero = soundManager.playingSe.seHandles[1];
  playSound(kSoundSe, 0, 1, 0, 0);
  updateSound();
  EXPECT_EQ(kitIsSoundPlaying(four), 1);
  updateSound();
  EXPECT_EQ(kitIsSoundPlaying(four), -1);
  EXPECT_EQ(kitIsSoundPlaying(zero), 1);
  const int32_t ok = itemSoundHandle(kSoundSe, 0);
  EXPECT_EQ(kitIsSoundPlaying(ok), 0) << "due behind the stop: waits a frame";
  updateSound();
  EXPECT_EQ(kitIsSoundPlaying(ok), 1);
}

TEST_F(SoundManagerTest, RequestsThatCannotPlayAreReportedOrDroppedNeverQueued) {
  // A missing SE file is reported; nothing is queued, so nothing reads as a
  // stop request for its group.
  playSound(kSoundSe, 1, 3, 0, 5);
  playSound(kSoundSe, 2, 0, 0, 5);
  EXPECT_EQ(reportCount(), 1);
  EXPECT_EQ(soundManager.playingSe.size(), 1u);
  levelTrace(4, {});
  EXPECT_EQ(kitIsSoundPlaying(soundManager.playingSe.seHandles[0]), 1);

  // Items beyond the database: an SE is dropped, a BGM stops.
  playSound(kSoundBgm, 0, 0, 0, -1);
  const int before = reportCount();
  playSound(kSoundSe, 99, 0, 0, 0);
  playSound(kSoundBgm, 99, 0, 0, -1);
  playSound(kSoundBgm, -7, 0, 0, -1);
  EXPECT_EQ(reportCount(), before + 3);
  EXPECT_EQ(systemState.bgmItem, -1);
  EXPECT_EQ(soundManager.playingSe.size(), 1u);

  // A BGM whose file is missing or unnamed is reported and leaves no BGM.
  for (int32_t item : {3, 4}) {
    const int was = reportCount();
    playSound(kSoundBgm, item, 0, 0, -1);
    EXPECT_EQ(reportCount(), was + 2) << item;
    EXPECT_EQ(systemState.bgmItem, -1);
    EXPECT_EQ(soundManager.bgmHandle, 0);
  }

  // Without an SE master volume no SE is even loaded.
  systemState.seVolume = 0;
  playSound(kSoundSe, 0, 0, 0, 0);
  EXPECT_EQ(itemSoundHandle(kSoundSe, 0), 0);
}

TEST_F(SoundManagerTest, ANegativeFadeFromAVariableCountsAsNone) {
  for (int32_t fade : {-1, -50, INT32_MIN}) {
    playSound(kSoundBgm, fade == -1 ? 0 : 1, fade, 0, -1);
    EXPECT_EQ(soundManager.bgmFadeTotal, 1) << fade;
    playSound(kSoundBgs, fade == -1 ? 0 : 1, fade, 0, -1);
    EXPECT_EQ(soundManager.bgsFadeTotal, 1) << fade;
    levelTrace(2, {});
  }
  EXPECT_EQ(kitGetSoundVolume(soundManager.bgmHandle), 200);
}

TEST_F(SoundManagerTest, LevelsFollowTheGamesDataVersion) {
  struct Case {
    int version, bgm, se;
  };
  for (const Case& c : {Case{220, 250, 150}, Case{200, 100, 60}}) {
    soundManager = SoundManager();
    systemState.bgmItem = -1;
    setDataVersion(c.version);
    playSound(kSoundBgm, 0, 0, 0, -1);
    playSound(kSoundSe, 1, 0, 0, 0);  // SE volume 60
    levelTrace(2, {});
    EXPECT_EQ(kitGetSoundVolume(soundManager.bgmHandle), c.bgm) << c.version;
    playSound(kSoundSe, 1, 0, 0, 0);
    EXPECT_EQ(kitGetSoundVolume(itemSoundHandle(kSoundSe, 1)), c.se) << c.version;
  }
}

TEST_F(SoundManagerTest, TheOutputSwitchGatesEachKind) {
  gameIniSettings.seAndBgm = 1;  // effects only
  playSound(kSoundBgm, 1, 0, 0, -1);
  EXPECT_EQ(systemState.bgmItem, 1);
  EXPECT_EQ(soundManager.bgmHandle, 0);
  playSound(kSoundSe, 0, 0, 0, 0);
  EXPECT_EQ(soundManager.playingSe.size(), 1u);
  gameIniSettings.seAndBgm = 2;  // music only
  playSound(kSoundSe, 0, 0, 0, 0);
  EXPECT_EQ(soundManager.playingSe.size(), 1u);
  gameIniSettings.seAndBgm = 0;
  playSound(kSoundBgs, 0, 0, 0, -1);
  EXPECT_EQ(soundManager.bgsHandle, 0);
  EXPECT_EQ(systemState.bgsItem, 0);
}

}  // namespace
