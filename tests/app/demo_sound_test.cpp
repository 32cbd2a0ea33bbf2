// The demo game's sounds: its theme loops after the intro on the exact
// frame, and running the game starts the theme and plays the chime.

#include <algorithm>
#include <string>
#include <vector>

#include "../platform/sound_test_support.h"
#include "builder/demo_sounds.h"
#include "player_run_fixture.h"
#include "state/system_state.h"

namespace {

bool hasCall(const std::vector<std::string>& log, const std::string& name, const std::string& tail) {
  return std::any_of(log.begin(), log.end(), [&](const std::string& line) {
    return line.rfind(name + " ", 0) == 0 && line.size() >= tail.size() &&
           line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
  });
}

TEST_F(OfflineMixTest, TheDemoThemeLoopsAfterItsIntroAndTheChimeEnds) {
  const std::vector<uint8_t> theme = makeDemoTheme();
  kitSetSoundStorageType(2);
  const int32_t music = load(theme);
  ASSERT_GT(music, 0);
  const int64_t length = kitGetSoundLengthSamples(music);
  EXPECT_GT(length, kDemoThemeIntroFrames);
  EXPECT_EQ(kitGetSoundLoopPointSamples(music), kDemoThemeIntroFrames);
  EXPECT_EQ(kitGetSoundLoopEndSamples(music), length);

  kitSetSoundStorageType(0);
  kitIgnoreSoundLoopInfo(1);
  const int32_t chime = load(makeDemoDecideChime());
  ASSERT_GT(chime, 0);
  EXPECT_LT(kitGetSoundLength(chime), 500) << "a short sound";

  // At the mix rate of 48 kHz the 22.05 kHz theme is resampled; after twice
  // its length it still plays, the chime has ended.
  kitPlaySound(music, 3, 1);
  kitPlaySound(chime, 1, 1);
  const std::vector<float> mix = pull(static_cast<int>(length * 48000 / kDemoSoundRate * 2));
  EXPECT_EQ(kitIsSoundPlaying(music), 1);
  EXPECT_EQ(kitIsSoundPlaying(chime), 0);
  const float loudest = std::abs(*std::max_element(mix.begin(), mix.end(), [](float a, float b) {
    return std::abs(a) < std::abs(b);
  }));
  EXPECT_GT(loudest, 0.05f);
  EXPECT_LE(loudest, 1.0f);
}

TEST_F(PlayerRunTest, TheDemoStartsItsLoopingThemeAndPlaysTheChime) {
  writeGame();
  std::vector<std::string> log;
  kitRecordSoundCalls(&log);
  const int code = run({}, 5);
  kitRecordSoundCalls(nullptr);
  EXPECT_EQ(code, 0) << messages_;
  EXPECT_EQ(systemState.bgmItem, kDemoThemeItem);
  EXPECT_EQ(systemState.bgmFile, kDemoThemeFile);
  EXPECT_EQ(systemState.systemValue17, kDemoDecideItem) << "the decide sound of choices";
  EXPECT_TRUE(hasCall(log, "play", " 3 1")) << "the theme loops from the top";
  EXPECT_TRUE(hasCall(log, "play", " 1 1")) << "the chime plays once";
}

}  // namespace
