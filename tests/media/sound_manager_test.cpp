// The sound manager's record: releases that spare what plays, the title
// pass's renewal, and what scripts and loads reach through the game state.

#include "media/sound_by_name.h"
#include "media/sound_loading.h"
#include "state/game_state_links.h"
#include "state/save_snapshot.h"
#include "sound_test_support.h"

namespace {

// Across these checks kitIsSoundPlaying reads 1 for a playing sound, 0 for one still loaded but
// stopped, and -1 for one that no longer exists.
TEST_F(SoundManagerTest, ReleasingWithoutAllSparesWhatPlaysAndListedSes) {
  playSound(kSoundBgm, 0, 0, 0, -1);
  playSound(kSoundSe, 0, 0, 0, 0);
  playSound(kSoundSe, 1, 0, 0, 0);
  updateSound();
  const int32_t bgm = soundManager.bgmHandle;
  const int32_t listedSe = itemSoundHandle(kSoundSe, 0);
  const int32_t idle = itemSoundHandle(kSoundSe, 1);
  mix(1000);  // the short SE has run out, yet stays in the playing list
  // Stopping item 1's SE and erasing its entry from the playing list leaves it neither playing nor
  // listed, the one case the partial release deletes.
  kitStopSound(idle);
  soundManager.playingSe.erase(1);

  // With false the current BGM keeps playing, and a listed SE keeps its loaded handle even though
  // the mix has already ended it.
  releaseSounds(false);
  EXPECT_EQ(kitIsSoundPlaying(bgm), 1);
  EXPECT_EQ(kitIsSoundPlaying(listedSe), 0);
  EXPECT_EQ(itemSoundHandle(kSoundSe, 0), listedSe);
  EXPECT_EQ(kitIsSoundPlaying(idle), -1);
  EXPECT_EQ(itemSoundHandle(kSoundSe, 1), 0);

  // releaseListedSound returns true only when it deletes a sound. The current BGM, an item with
  // nothing loaded, and a negative item all give false.
  EXPECT_FALSE(releaseListedSound(kSoundBgm, 0)) << "the current BGM stays";
  EXPECT_FALSE(releaseListedSound(kSoundSe, 1));
  EXPECT_FALSE(releaseListedSound(kSoundSe, -1));
  EXPECT_TRUE(releaseListedSound(kSoundSe, 0));
  EXPECT_EQ(kitIsSoundPlaying(listedSe), -1);

  // With true nothing is spared, so the kit is left holding no sounds at all.
  releaseSounds(true);
  EXPECT_EQ(kitGetSoundCount(), 0);
}

// Two items loading the same file share one cached handle. Releasing by handle clears only the
// first item found holding it, yet it still deletes the sound and empties the file cache entry, so
// the second item keeps the number of a deleted sound.
TEST_F(SoundManagerTest, TwoItemsHoldingOneCachedSoundReleaseOnlyTheFirstFound) {
  const int32_t first = runSoundCommand(kSoundBgs, 0, 0, 100, 100, 0, "bgs/wind.wav");
  const int32_t second = runSoundCommand(kSoundBgs, 0, 0, 100, 100, 0, "bgs/wind.wav");
  const int32_t h = itemSoundHandle(kSoundBgs, first);
  ASSERT_EQ(itemSoundHandle(kSoundBgs, second), h);
  releaseSoundHandle(kSoundBgs, h);
  EXPECT_EQ(itemSoundHandle(kSoundBgs, first), 0);
  EXPECT_EQ(itemSoundHandle(kSoundBgs, second), h);
  EXPECT_EQ(fileSoundHandle(kSoundBgs, "bgs/wind.wav"), 0);
  EXPECT_EQ(kitIsSoundPlaying(h), -1);
}

TEST_F(SoundManagerTest, ResetLeavesFreshTablesAndTheNextPlayRegistersMidiAgain) {
  // Writing the MIDI header bytes makes BGM item 1 a MIDI file. A play of any item sets its flag
  // once the lists are prepared.
  writeFile("bgm/song.mid", {'M', 'T', 'h', 'd'});
  setSounds(kSoundBgm, {{"bgm/a.wav"}, {"bgm/song.mid"}});
  playSound(kSoundBgm, 0, 0, 0, -1);
  EXPECT_EQ(soundManager.midiFlags[1], 1);
  soundManager.volumeFactor = 1.0;
  // After the reset the flag table is back to 32 zeros and listsPrepared is false. The next play
  // of any kind, here a BGS, registers the MIDI item again.
  resetSoundManager();
  EXPECT_EQ(soundManager.midiFlags.size(), 32u);
  EXPECT_EQ(std::count(soundManager.midiFlags.begin(), soundManager.midiFlags.end(), 0), 32);
  EXPECT_EQ(soundManager.volumeFactor, 1.0);
  EXPECT_FALSE(soundManager.listsPrepared);
  playSound(kSoundBgs, 0, 0, 0, -1);
  EXPECT_EQ(soundManager.midiFlags[1], 1);
}

TEST_F(SoundManagerTest, SystemVariablesActOnWhatPlays) {
  playSound(kSoundBgm, 0, 0, 0, -1);
  playSound(kSoundBgs, 1, 0, 0, -1);  // volume 40
  // Two frames bring both sounds to full level: 250 for the BGM at volume 100, 100 for the BGS at
  // volume 40.
  levelTrace(2, {});
  const int32_t bgm = soundManager.bgmHandle, bgs = soundManager.bgsHandle;

  // 95 and 97 glide over three frames to the volume times the master.
  variableStore.writeLocationInt(kSysVar + 95, 50);
  variableStore.writeLocationInt(kSysVar + 97, 80);
  // The written value is also kept as the played volume and in the first screen sound value.
  EXPECT_EQ(systemState.bgmVolumePlayed, 50);
  EXPECT_EQ(screenState.soundValues[0], 50);
  // The first frame still shows the old levels. The BGM then drops by about 42 a frame from 250 to
  // 125, and the BGS climbs by about 33 a frame from 100 to 200.
  EXPECT_EQ(levelTrace(4, {bgm, bgs}), (std::vector<std::vector<int>>{{250, 100}, {205, 132}, {165, 165}, {125, 200}}));

  // 100 applies at the next frame, for the live state only.
  variableStore.writeLocationInt(kSysVar + 100, 50);
  EXPECT_EQ(systemState.bgmVolume, 50);
  // The master of 50 halves the 125 left by the glide, and the result is truncated to 62.
  EXPECT_EQ(levelTrace(1, {bgm}), (std::vector<std::vector<int>>{{62}}));
  // Writes through a snapshot's variables change only that snapshot's system state, with -5
  // clamped to 0. The live BGM stays at 62.
  SaveSnapshot snapshot;
  snapshot.variables.writeLocationInt(kSysVar + 100, 10);
  snapshot.variables.writeLocationInt(kSysVar + 101, -5);
  EXPECT_EQ(snapshot.systemState.bgmVolume, 10);
  EXPECT_EQ(snapshot.systemState.bgsVolume, 0);
  EXPECT_EQ(levelTrace(1, {bgm}), (std::vector<std::vector<int>>{{62}}));

  // 96 and 98 set the playing frequency; 0 or less is the file's own.
  variableStore.writeLocationInt(kSysVar + 96, 150);
  // 48000 times 150 over 100 gives 72000. The value reads back as written, but it is not stored as
  // the played tempo.
  EXPECT_EQ(kitGetSoundFrequency(bgm), 72000);
  EXPECT_EQ(variableStore.readLocationInt(kSysVar + 96), 150);
  EXPECT_EQ(systemState.bgmTempoPlayed, 100) << "the saved tempo stays";
  variableStore.writeLocationInt(kSysVar + 98, -20);
  EXPECT_EQ(kitGetSoundFrequency(bgs), 48000);
  variableStore.writeLocationInt(kSysVar + 98, 2000000000);
  // A huge tempo still raises the frequency above the file's rate rather than wrapping below it.
  EXPECT_GT(kitGetSoundFrequency(bgs), 48000);
  // Both tempos are written back to 100 so the frequencies return to the files' own.
  variableStore.writeLocationInt(kSysVar + 96, 100);
  variableStore.writeLocationInt(kSysVar + 98, 100);
}

TEST_F(SoundManagerTest, ALoadReleasesTheListedSoundsAndEmptiesThePlayingList) {
  playSound(kSoundBgs, 0, 0, 0, -1);
  playSound(kSoundSe, 0, 3, 0, 0);
  const int32_t bgs = soundManager.bgsHandle;
  // The BGS is gone once the two frames after the stop link have run.
  runLink(gameStateLinks.stopMusic);
  levelTrace(2, {});
  EXPECT_EQ(kitIsSoundPlaying(bgs), -1);
  runLink(gameStateLinks.clearPlayingSounds);
  EXPECT_EQ(soundManager.playingSe.size(), 0u);
  // This loads BGS item 1 without playing it, so the release link has a handle to delete.
  ASSERT_TRUE(loadListedSound(kSoundBgs, 1));
  const int32_t wind = itemSoundHandle(kSoundBgs, 1);
  ASSERT_NE(wind, 0);
  // The link's arguments name the kind and the item, and here they reach BGS item 1.
  runLink(gameStateLinks.releaseListedSound, 1, 1);
  EXPECT_EQ(kitIsSoundPlaying(wind), -1);
  EXPECT_EQ(itemSoundHandle(kSoundBgs, 1), 0);
}

}  // namespace
