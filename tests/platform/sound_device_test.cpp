// With the kit running, the mixing thread plays sounds in real time: a short
// sound ends on its own, and nobody can pull the mix by hand meanwhile.

#include <new>

#include "platform/clock.h"
#include "platform/sound_device.h"
#include "platform/thread_start.h"
#include "sound_test_support.h"

namespace {

TEST_F(OfflineMixTest, TheRunningKitMixesOnItsOwnThread) {
  const int32_t h = load(soundfix::makeWav(std::vector<float>(4800, 0.1f), 1, 48000));  // 100 ms
  kitSetScreenMode(320, 240, 32, 60);
  ASSERT_EQ(kitInit(), 0);
  float sample[2];
  EXPECT_EQ(kitMixSound(sample, 1), -1);
  EXPECT_EQ(kitSetSoundMixRate(44100), -1);
  // A looping sound goes on while a short one plays to its end.
  const int32_t other = load(soundfix::makeWav(std::vector<float>(48000, 0.1f), 1, 48000));
  kitPlaySound(other, 3, 1);
  kitPlaySound(h, 1, 1);
  kitSetSoundVolume(200, h);
  EXPECT_EQ(kitIsSoundPlaying(h), 1);
  int waited = 0;
  for (; kitIsSoundPlaying(h) == 1 && waited < 3000; waited += 10) kitWaitMs(10);
  EXPECT_EQ(kitIsSoundPlaying(h), 0) << "still playing after " << waited << " ms";
  for (waited = 0; kitGetSoundPositionSamples(other) == 0 && waited < 3000; waited += 10) kitWaitMs(10);
  EXPECT_GT(kitGetSoundPositionSamples(other), 0);
  EXPECT_EQ(kitIsSoundPlaying(other), 1);
  // A sound can be released while the thread plays it.
  kitReleaseHandle(other);
  kitEnd();
  EXPECT_EQ(kitMixSound(sample, 1), 1);
}

}  // namespace

namespace {

// Without a thread to mix on, nothing could end a sound in time, and the
// start of the kit fails, as memory running out or for want of a thread
// (the player then ends with the status of either); the kit ends in order
// and starts again.
TEST_F(OfflineMixTest, NoMixingThreadFailsTheStartSayingWhy) {
  for (const KitThreadStart as : {KitThreadStart::noThread, KitThreadStart::noMemory}) {
    const bool memory = as == KitThreadStart::noMemory;
    SCOPED_TRACE(memory ? "no memory" : "no thread");
    kitSetScreenMode(320, 240, 32, 60);
    kitRefuseThreadStarts("sound mixer", 1000, 0, as);
    if (memory) EXPECT_THROW(kitInit(), std::bad_alloc);
    else EXPECT_THROW(kitInit(), KitNoThreadError);
    kitRefuseThreadStarts(nullptr, 0);
    EXPECT_FALSE(kitIsSoundDeviceOpen());
    kitEnd();
    ASSERT_EQ(kitInit(), 0);
    float sample[2];
    EXPECT_EQ(kitMixSound(sample, 1), -1);  // the mixing thread runs
    kitEnd();
  }
}

}  // namespace
