// Sounds named by file: the temporary slots, the line overrides, changes of
// the playing BGM and BGS in place, detached SEs and "INITIALIZE".

#include "data/database_access.h"
#include "media/sound_by_name.h"
#include "sound_test_support.h"

namespace {

// Kind k is read from system database type k + 1, with the slot as the row; field 0 holds the name
// and fields 1 to 3 hold volume, tempo and loop start, as the next test checks.
std::string slotName(int kind, int32_t slot) { return getDatabaseString(systemDatabase, kind + 1, slot, 0); }
int32_t slotField(int kind, int32_t slot, int field) { return getDatabaseInt(systemDatabase, kind + 1, slot, field); }

TEST_F(SoundManagerTest, LinesAfterTheNameOverrideVolumeTempoAndLoopStart) {
  // The text holds the name, then volume 80, tempo 120 and loop start 2000 on the following lines,
  // mixing "\r\n" and "\n" line ends; these lines win over the 100, 100, 0 given as arguments.
  const int32_t slot = runSoundCommand(kSoundBgm, 0, 0, 100, 100, 0, "bgm/b.wav\r\n80\r\n120\n2000");
  EXPECT_EQ(slot, 5);  // the first temporary slot
  EXPECT_EQ(slotName(kSoundBgm, slot), "bgm/b.wav");
  EXPECT_EQ(slotField(kSoundBgm, slot, 1), 80);
  EXPECT_EQ(slotField(kSoundBgm, slot, 2), 120);
  EXPECT_EQ(slotField(kSoundBgm, slot, 3), 2000);
  EXPECT_EQ(screenState.mapSoundValue, 80);
  playSound(kSoundBgm, slot, 0, 0, -1);
  const int32_t h = soundManager.bgmHandle;
  EXPECT_EQ(h, fileSoundHandles(kSoundBgm).at("Data/bgm/b.wav"));
  // The file's own rate is 48000, as the BGS test shows with tempo 0, so tempo 120 gives 48000 *
  // 1.2 = 57600, and a loop start of 2000 ms gives 2000 * 48 = 96000 samples.
  EXPECT_EQ(kitGetSoundFrequency(h), 57600);
  EXPECT_EQ(kitGetSoundLoopPointSamples(h), 96000);
  levelTrace(2, {});
  // Volume 80 settles at 200; in these tests the level reads as 2.5 times the volume (20 gives 50,
  // 40 gives 100).
  EXPECT_EQ(kitGetSoundVolume(h), 200);

  // Names too short or empty stop the kind.
  for (const char* name : {"", "\n80", "a\n80", "\r\r"})
    EXPECT_EQ(runSoundCommand(kSoundBgm, 0, 0, 100, 100, 0, name), kSoundNameUnusable) << name;
}

TEST_F(SoundManagerTest, ElevenFileSesRotateThroughTheTenSlots) {
  for (int i = 0; i < 11; ++i) writeWav("se/s" + std::to_string(i) + ".wav", 100);
  std::vector<int32_t> slots;
  for (int i = 0; i < 11; ++i) slots.push_back(runSoundCommand(kSoundSe, 0, 0, 100, 100, 0, "se/s" + std::to_string(i) + ".wav"));
  // The SE kind has ten temporary slots, 3 to 12; the eleventh name goes back to slot 3.
  EXPECT_EQ(slots, (std::vector<int32_t>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 3}));
  // Only the newest slot keeps its name; the one before it is emptied.
  EXPECT_EQ(slotName(kSoundSe, 3), "se/s10.wav");
  EXPECT_EQ(slotName(kSoundSe, 12), "");
  // All 11 loaded files stay in the handle map even though only ten slots can name them.
  EXPECT_EQ(fileSoundHandles(kSoundSe).size(), 11u);
  EXPECT_EQ(itemSoundHandle(kSoundSe, 3), fileSoundHandles(kSoundSe).at("Data/se/s10.wav"));
}

TEST_F(SoundManagerTest, AFileSeStillPlayingWhenItsSlotIsTakenStopsWithTheOthers) {
  for (int i = 0; i < 10; ++i) writeWav("se/s" + std::to_string(i) + ".wav", 48000);
  const int32_t first = runSoundCommand(kSoundSe, 0, 0, 100, 100, 0, "se/long.wav");
  playSound(kSoundSe, first, 0, 0, 0);
  updateSound();
  const int32_t earlier = itemSoundHandle(kSoundSe, first);
  // Nine names fill the remaining nine slots, so the tenth name below comes back to the slot of
  // the first.
  for (int i = 0; i < 9; ++i) runSoundCommand(kSoundSe, 0, 0, 100, 100, 0, "se/s" + std::to_string(i) + ".wav");
  // The slot comes round again: the sound it held plays on.
  EXPECT_EQ(runSoundCommand(kSoundSe, 0, 0, 100, 100, 0, "se/s9.wav"), first);
  // The sound still playing in the reused slot is moved to detachedSeHandles instead of being
  // stopped, and stopSe stops it with the others and empties that list.
  EXPECT_EQ(soundManager.detachedSeHandles, (std::vector<int32_t>{earlier}));
  EXPECT_EQ(kitIsSoundPlaying(earlier), 1);
  stopSe(0);
  EXPECT_EQ(kitIsSoundPlaying(earlier), 0);
  EXPECT_TRUE(soundManager.detachedSeHandles.empty());
}

TEST_F(SoundManagerTest, ThePlayingBgmAskedForAgainChangesInPlaceOrRestartsFresh) {
  const int32_t slot = runSoundCommand(kSoundBgm, 0, 0, 100, 100, 0, "bgm/a.wav");
  playSound(kSoundBgm, slot, 0, 0, -1);
  const int32_t h = soundManager.bgmHandle;
  levelTrace(2, {});
  mix(4800);
  // The same name while it plays keeps its handle: after mix(4800), 100 ms at 48000 Hz, the
  // position stays at 100, the rate becomes 48000 * 1.5 = 72000, and the level moves from 250 to
  // 40 * 2.5 = 100 over the traced steps.
  EXPECT_EQ(runSoundCommand(kSoundBgm, 2, 0, 40, 150, 0, "bgm/a.wav"), kSoundNameDone);
  EXPECT_EQ(soundManager.bgmHandle, h);
  EXPECT_EQ(kitGetSoundPosition(h), 100) << "not restarted";
  EXPECT_EQ(kitGetSoundFrequency(h), 72000);
  EXPECT_EQ(levelTrace(4, {h}), (std::vector<std::vector<int>>{{250}, {197}, {147}, {100}}));
  EXPECT_EQ(systemState.bgmVolumePlayed, 40);
  EXPECT_EQ(systemState.bgmTempoPlayed, 150);

  // With a start position a fresh copy starts there.
  const int32_t again = runSoundCommand(kSoundBgm, 0, 0, 100, 100, 2000, "bgm/a.wav");
  // A start position makes a new temporary slot and a new handle; the old handle then reads -1
  // rather than 0 from kitIsSoundPlaying.
  EXPECT_GE(again, 5);
  playSound(kSoundBgm, again, 0, 2000, -1);
  EXPECT_NE(soundManager.bgmHandle, h);
  EXPECT_EQ(kitIsSoundPlaying(h), -1);
  EXPECT_EQ(kitGetSoundPosition(soundManager.bgmHandle), 2000);
}

TEST_F(SoundManagerTest, ThePlayingBgsAskedForAgainChangesInPlace) {
  const int32_t slot = runSoundCommand(kSoundBgs, 0, 0, 100, 100, 0, "bgs/rain.wav");
  playSound(kSoundBgs, slot, 0, 0, -1);
  levelTrace(2, {});
  EXPECT_EQ(runSoundCommand(kSoundBgs, 0, 0, 20, 0, 0, "bgs/rain.wav"), kSoundNameDone);
  // Tempo 0 leaves the file's own 48000 instead of scaling the rate to nothing.
  EXPECT_EQ(kitGetSoundFrequency(soundManager.bgsHandle), 48000) << "tempo 0: the file's own";
  EXPECT_EQ(levelTrace(2, {soundManager.bgsHandle}), (std::vector<std::vector<int>>{{250}, {50}}));
}

TEST_F(SoundManagerTest, ABgsAskedForAgainWhileFadingOutComesBack) {
  playSound(kSoundBgs, runSoundCommand(kSoundBgs, 0, 0, 100, 100, 0, "bgs/rain.wav"), 0, 0, -1);
  const int32_t rain = soundManager.bgsHandle;
  levelTrace(2, {});
  // Wind replaces rain with a fade of 5, so rain becomes the fading handle; asking for rain again
  // takes that handle back as the BGS, it returns to 250, and the fading handle is cleared to 0.
  playSound(kSoundBgs, runSoundCommand(kSoundBgs, 0, 0, 100, 100, 0, "bgs/wind.wav"), 5, 0, -1);
  levelTrace(2, {});
  EXPECT_EQ(soundManager.bgsFadingHandle, rain);
  playSound(kSoundBgs, runSoundCommand(kSoundBgs, 0, 0, 100, 100, 0, "bgs/rain.wav"), 5, 0, -1);
  EXPECT_EQ(soundManager.bgsHandle, rain);
  EXPECT_EQ(kitIsSoundPlaying(rain), 1);
  levelTrace(7, {});
  EXPECT_EQ(kitGetSoundVolume(rain), 250);
  EXPECT_EQ(soundManager.bgsFadingHandle, 0);
}

TEST_F(SoundManagerTest, InitializeStopsMusicAndReleasesEverySound) {
  playSound(kSoundBgm, 0, 0, 0, -1);
  playSound(kSoundBgs, 0, 0, 0, -1);
  playSound(kSoundSe, 0, 0, 0, 0);
  runSoundCommand(kSoundSe, 0, 0, 100, 100, 0, "se/long.wav");
  // "INITIALIZE" is sent as a BGM name, yet it stops the BGS and SEs too and releases every loaded
  // sound.
  EXPECT_EQ(runSoundCommand(kSoundBgm, 0, 0, 100, 100, 0, "INITIALIZE"), kSoundNameDone);
  EXPECT_EQ(kitGetSoundCount(), 0);
  EXPECT_EQ(systemState.bgmItem, -1);
  EXPECT_EQ(systemState.bgsItem, -1);
  EXPECT_EQ(soundManager.bgmHandle, 0);
  EXPECT_EQ(soundManager.bgmFadeLeft, -1);
  EXPECT_TRUE(soundManager.playingSe.seHandles.empty());
  EXPECT_TRUE(fileSoundHandles(kSoundSe).empty());
  EXPECT_FALSE(soundManager.listsPrepared);
  EXPECT_EQ(itemSoundHandle(kSoundBgm, 0), 0);
  // Item 0 still plays afterwards even though listsPrepared was cleared.
  playSound(kSoundBgm, 0, 0, 0, -1);
  EXPECT_EQ(kitIsSoundPlaying(soundManager.bgmHandle), 1);
}

TEST_F(SoundManagerTest, NamesThatLeaveTheGameFolderAreReportedAndLoadNothing) {
  writeWav("../outside.wav", 100);
  // A relative escape, one that climbs out through a subfolder, and an absolute path: each adds
  // exactly one report and gives its slot no handle.
  for (const char* name : {"../outside.wav", "bgm/../../outside.wav", "/etc/passwd"}) {
    const int before = reportCount();
    const int32_t slot = runSoundCommand(kSoundSe, 0, 0, 100, 100, 0, name);
    EXPECT_EQ(reportCount(), before + 1) << name;
    EXPECT_EQ(itemSoundHandle(kSoundSe, slot), 0) << name;
  }
  EXPECT_EQ(kitGetSoundCount(), 0);
}

}  // namespace
