// The sound values scripts read: the listed items of the BGM and BGS, and
// where each stands and how long it is, in milliseconds.

#include "media/sound_information.h"

#include "media/sound_by_name.h"
#include "sound_test_support.h"

namespace {

std::vector<int32_t> allItems() {
  std::vector<int32_t> values;
  for (int32_t item = kBgmItemInfo; item <= kBgsLengthInfo; ++item) values.push_back(readSoundInformation(item));
  return values;
}

TEST_F(SoundManagerTest, SoundInformationFollowsWhatPlays) {
  // item, BGS item, BGM at, BGS at, BGM length, BGS length
  EXPECT_EQ(allItems(), (std::vector<int32_t>{-1, -1, 0, 0, 0, 0})) << "nothing plays";

  playSound(kSoundBgm, 0, 0, 0, -1);  // a.wav, 4 s
  playSound(kSoundBgs, 1, 0, 0, -1);  // wind.wav, 1 s
  levelTrace(1, {});
  mix(24000);
  EXPECT_EQ(allItems(), (std::vector<int32_t>{0, 1, 500, 500, 4000, 1000}));
  // The BGS loops; the BGM started at a position counts from there.
  playSound(kSoundBgm, 1, 0, 0, -1);  // b.wav, 1 s
  mix(36000);
  EXPECT_EQ(allItems(), (std::vector<int32_t>{1, 1, 750, 250, 1000, 1000}));

  // Items outside the six read 0.
  for (int32_t other : {0, 7, -1, 1000}) EXPECT_EQ(readSoundInformation(other), 0) << other;

  // A BGM named by file is no listed item, but it still has a place and a
  // length.
  playSound(kSoundBgm, runSoundCommand(kSoundBgm, 0, 0, 100, 100, 0, "bgm/a.wav"), 0, 2000, -1);
  EXPECT_EQ(readSoundInformation(kBgmItemInfo), -1);
  EXPECT_EQ(readSoundInformation(kBgmPositionInfo), 2000);
  EXPECT_EQ(readSoundInformation(kBgmLengthInfo), 4000);

  playSound(kSoundBgm, -1, 0, 0, -1);
  playSound(kSoundBgs, -1, 0, 0, -1);
  EXPECT_EQ(allItems(), (std::vector<int32_t>{-1, -1, 0, 0, 0, 0})) << "both stopped";
}

}  // namespace
