// The mixer pulled by hand: loops wrap on the exact sample, seeks, playback
// frequency, levels and their glide, once against loop, duplicate voices.

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "platform/sound_mixer.h"
#include "sound_test_support.h"

namespace {

using soundfix::countingSamples;
using soundfix::makeWav;

std::vector<int> expectedLoop(int start, int end, int frames) {
  std::vector<int> n;
  for (int i = 0; static_cast<int>(n.size()) < frames; ++i) n.push_back(i < end ? i : start + (i - end) % (end - start));
  return n;
}

// Both storage modes: decoded at load, and decoded while playing.
class LoopTest : public OfflineMixTest, public ::testing::WithParamInterface<int> {};

TEST_P(LoopTest, WrapsOnTheExactSampleAtLoopStartAndEnd) {
  kitSetSoundStorageType(GetParam());
  const int32_t h = load(makeWav(countingSamples(1000), 1, 48000));
  ASSERT_GT(h, 0);
  EXPECT_EQ(kitGetSoundLengthSamples(h), 1000);

  kitSetSoundLoopPointSamples(100, h);
  kitSetSoundLoopEnd(300, h);
  kitPlaySound(h, 3, 1);
  std::vector<float> mix = pull(1000);
  EXPECT_EQ(frameNumbers(mix), expectedLoop(100, 300, 1000));
  for (size_t i = 0; i < mix.size(); i += 2) ASSERT_EQ(mix[i], mix[i + 1]) << "mono plays on both sides";

  // Without a loop end the whole sound plays before it wraps; a loop start
  // in milliseconds counts at the file's rate.
  kitSetSoundLoopEnd(0, h);
  kitSetSoundLoopPointMs(10, h);
  kitPlaySound(h, 3, 1);
  EXPECT_EQ(frameNumbers(pull(2000)), expectedLoop(480, 1000, 2000));
  EXPECT_EQ(kitIsSoundPlaying(h), 1);
}

INSTANTIATE_TEST_SUITE_P(StorageTypes, LoopTest, ::testing::Values(0, 2));

TEST_F(OfflineMixTest, OncePlaysToItsEndAndStopsWhileLoopGoesOn) {
  const std::vector<uint8_t> wav = makeWav(countingSamples(700), 1, 48000);
  const int32_t once = load(wav);
  kitPlaySound(once, 1, 1);
  EXPECT_EQ(kitIsSoundPlaying(once), 1);
  std::vector<int> n = frameNumbers(pull(1000));
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(n[static_cast<size_t>(i)], i < 700 ? i : 0) << i;
  EXPECT_EQ(kitIsSoundPlaying(once), 0);

  // Played from its current position after running out, it starts again.
  kitPlaySound(once, 1, 0);
  EXPECT_EQ(frameNumbers(pull(3))[2], 2);
  kitStopSound(once);
  EXPECT_EQ(kitIsSoundPlaying(once), 0);
  EXPECT_EQ(frameNumbers(pull(3)), (std::vector<int>{0, 0, 0}));
}

TEST_F(OfflineMixTest, SeekStopAndPlayFromTheCurrentPosition) {
  kitSetSoundStorageType(2);
  const int32_t h = load(makeWav(countingSamples(20000), 1, 48000));
  kitSeekSound(100, h);  // 100 ms at 48 kHz
  EXPECT_EQ(kitGetSoundPosition(h), 100);
  kitPlaySound(h, 1, 0);
  EXPECT_EQ(frameNumbers(pull(4)), (std::vector<int>{4800, 4801, 4802, 4803}));
  pull(96);
  kitStopSound(h);
  EXPECT_EQ(kitGetSoundPositionSamples(h), 4900);
  kitPlaySound(h, 1, 0);
  EXPECT_EQ(frameNumbers(pull(1))[0], 4900);
  kitPlaySound(h, 1, 1);
  EXPECT_EQ(kitGetSoundPositionSamples(h), 0);
  EXPECT_EQ(frameNumbers(pull(1))[0], 0);
  // A seek past the end stops at the end.
  kitSeekSound(1000000, h);
  EXPECT_EQ(kitGetSoundPositionSamples(h), 20000);
  EXPECT_EQ(kitGetSoundPosition(-5), -1);
}

// Zero crossings of a signal per second.
double measuredHz(const std::vector<float>& samples, int rate) {
  int crossings = 0;
  for (size_t i = 1; i < samples.size(); ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
  return crossings / 2.0 * rate / static_cast<double>(samples.size());
}

// Frames until the sound has finished, pulled in small steps.
int framesUntilEnd(int32_t h, std::vector<float>* heard = nullptr) {
  int frames = 0;
  while (kitIsSoundPlaying(h) == 1 && frames < 1000000) {
    std::vector<float> part(2 * 64);
    kitMixSound(part.data(), 64);
    frames += 64;
    if (heard)
      for (size_t i = 0; i < part.size(); i += 2) heard->push_back(part[i]);
  }
  return frames;
}

TEST_F(OfflineMixTest, PlaybackFrequencyChangesSpeedAndPitch) {
  struct Case {
    int fileRate, frequency;
    double duration, hz;  // of the output, in 48 kHz frames and Hz
  };
  const Case cases[] = {
      {48000, 0, 4800, 1000},        // own rate: played as it is
      {48000, 24000, 9600, 500},     // half speed: twice as long, an octave down
      {48000, 96000, 2400, 2000},
      {44100, 0, 4800, 1000},        // a file at another rate keeps its speed
      {44100, 88200, 2400, 2000},
  };
  for (const Case& c : cases) {
    const int32_t h = load(makeWav(soundfix::sine(c.fileRate / 10, 1, 1000, c.fileRate), 1, c.fileRate));
    ASSERT_GT(h, 0);
    EXPECT_EQ(kitGetSoundFrequency(h), c.fileRate);
    kitSetSoundFrequency(c.frequency, h);
    EXPECT_EQ(kitGetSoundFrequency(h), c.frequency > 0 ? c.frequency : c.fileRate);
    kitPlaySound(h, 1, 1);
    std::vector<float> heard;
    const int frames = framesUntilEnd(h, &heard);
    EXPECT_NEAR(frames, c.duration, 128) << c.fileRate << " at " << c.frequency;
    // Away from the edges, where the resampler's filter rings.
    const std::vector<float> middle(heard.begin() + static_cast<long>(c.duration * 0.1),
                                    heard.begin() + static_cast<long>(c.duration * 0.9));
    EXPECT_NEAR(measuredHz(middle, 48000), c.hz, c.hz * 0.03) << c.fileRate << " at " << c.frequency;
    kitReleaseHandle(h);
  }
}

TEST_F(OfflineMixTest, LevelsFollowTheCurveAndGlide) {
  EXPECT_EQ(kitSoundGain(0), 0.0f);
  EXPECT_EQ(kitSoundGain(255), 1.0f);
  EXPECT_EQ(kitSoundGain(400), 1.0f);
  for (int level = 1; level <= 255; ++level) ASSERT_GT(kitSoundGain(level), kitSoundGain(level - 1));
  kitUseOldVolumeCurve(1);
  EXPECT_EQ(kitSoundGain(100), 1.0f);
  EXPECT_LT(kitSoundGain(50), 0.5f);
  kitUseOldVolumeCurve(0);

  const int32_t h = load(makeWav(std::vector<float>(48000, 0.5f), 1, 48000));
  kitSetSoundVolume(255, h);
  kitPlaySound(h, 3, 1);
  EXPECT_EQ(left(pull(10)), std::vector<float>(10, 0.5f)) << "a start is heard at its level at once";

  kitSetSoundVolume(128, h);
  EXPECT_EQ(kitGetSoundVolume(h), 128);
  const std::vector<float> glide = left(pull(480));
  const float target = 0.5f * kitSoundGain(128);
  EXPECT_LT(glide[0], 0.5f);
  EXPECT_GT(glide[0], 0.45f) << "no jump in one sample";
  for (size_t i = 1; i < glide.size(); ++i) ASSERT_LE(glide[i], glide[i - 1] + 1e-6f);
  // Within 5 ms the level has arrived.
  for (size_t i = 240; i < glide.size(); ++i) ASSERT_NEAR(glide[i], target, 1e-5f);

  kitSetSoundVolume(-20, h);
  EXPECT_EQ(kitGetSoundVolume(h), 0);
  pull(480);
  EXPECT_EQ(left(pull(10)), std::vector<float>(10, 0.0f));
  EXPECT_EQ(kitIsSoundPlaying(h), 1) << "a silent sound still plays";
}

TEST_F(OfflineMixTest, DuplicatesPlayTheSameDataOnVoicesOfTheirOwn) {
  const int32_t original = load(makeWav(countingSamples(500), 1, 48000));
  kitSetSoundVolume(255, original);
  kitSetSoundLoopPointSamples(7, original);
  const int32_t copy = kitDuplicateSound(original);
  ASSERT_GT(copy, original);
  EXPECT_EQ(kitGetSoundLoopPointSamples(copy), 7);
  EXPECT_EQ(kitDuplicateSound(-1), -1);

  kitPlaySound(original, 1, 1);
  pull(100);
  kitPlaySound(copy, 1, 1);
  // Frame 100 of the original and frame 0 of the copy, summed.
  const std::vector<int> n = frameNumbers(pull(3));
  EXPECT_EQ(n, (std::vector<int>{100, 102, 104}));
  // Releasing the original leaves the copy playing its own voice.
  kitReleaseHandle(original);
  EXPECT_EQ(kitIsSoundPlaying(original), -1);
  EXPECT_EQ(frameNumbers(pull(1))[0], 3);
  EXPECT_EQ(kitIsSoundPlaying(copy), 1);
}

// Music kept as its file shares the caller's bytes instead of copying them,
// and plays them after the caller has let them go.
TEST_F(OfflineMixTest, SharedBytesAreKeptNotCopied) {
  kitSetSoundStorageType(2);
  auto bytes = std::make_shared<const std::vector<uint8_t>>(makeWav(countingSamples(50), 1, 48000));
  const int32_t h = kitLoadSoundFromBytes(bytes);
  ASSERT_GT(h, 0);
  EXPECT_GT(bytes.use_count(), 1);
  bytes.reset();
  kitSetSoundVolume(255, h);
  kitPlaySound(h, 1, 1);
  EXPECT_EQ(frameNumbers(pull(3)), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(kitLoadSoundFromBytes(nullptr), -1);
  EXPECT_EQ(kitLoadSoundFromBytes(std::make_shared<const std::vector<uint8_t>>()), -1);
}

TEST_F(OfflineMixTest, HandlesAreNeverZeroNorReusedAndDeleteAllReleasesEverySound) {
  const std::vector<uint8_t> wav = makeWav(countingSamples(10), 1, 48000);
  const int32_t first = load(wav);
  ASSERT_GT(first, 0);
  kitReleaseHandle(first);
  const int32_t second = load(wav);
  EXPECT_GT(second, first);
  load(wav);
  EXPECT_EQ(kitGetSoundCount(), 2);
  kitPlaySound(second, 3, 1);
  kitDeleteAllSounds();
  EXPECT_EQ(kitGetSoundCount(), 0);
  EXPECT_EQ(kitIsSoundPlaying(second), -1);
  EXPECT_EQ(kitPlaySound(second, 1, 1), -1);
  EXPECT_EQ(left(pull(4)), std::vector<float>(4, 0.0f));
}

// The mixing thread is played by the test: commands wait for its next
// block, it is given room for added voices before they come, and the voices
// it lets go of are freed on the main thread.
TEST_F(OfflineMixTest, WhileAThreadMixesVoicesComeAndGoWithoutItAllocatingOrFreeing) {
  const std::vector<uint8_t> wav = makeWav(countingSamples(100), 1, 48000);
  ASSERT_EQ(mixerVoiceCount(), 0u);
  mixerSetThreaded(true);
  std::vector<float> block(2 * 256);
  // More sounds than the mixer's first room holds.
  std::vector<int32_t> handles;
  for (int i = 0; i < 600; ++i) handles.push_back(load(wav));
  EXPECT_EQ(mixerVoiceCount(), 0u) << "nothing applies before the mixer's next block";
  mixerRender(block.data(), 256);
  EXPECT_EQ(mixerVoiceCount(), 600u);

  kitPlaySound(handles[0], 3, 1);
  for (int32_t h : handles) kitReleaseHandle(h);
  EXPECT_EQ(mixerRetiredCount(), 600u) << "the mixer still holds them";
  mixerRender(block.data(), 256);
  EXPECT_EQ(mixerVoiceCount(), 0u);
  EXPECT_EQ(mixerRetiredCount(), 600u) << "freed by the main thread, not while mixing";
  const int32_t next = load(wav);
  EXPECT_EQ(mixerRetiredCount(), 0u);

  mixerSetThreaded(false);
  EXPECT_EQ(mixerVoiceCount(), 1u) << "what was queued applies when the thread ends";
  kitPlaySound(next, 1, 1);
  EXPECT_EQ(frameNumbers(pull(3)), (std::vector<int>{0, 1, 2}));
}

TEST_F(OfflineMixTest, ManyVoicesAddUpAndTheSumIsClipped) {
  const std::vector<uint8_t> wav = makeWav(std::vector<float>(100, 0.25f), 1, 48000);
  for (int i = 0; i < 6; ++i) kitPlaySound(load(wav), 1, 1);
  EXPECT_EQ(left(pull(2)), std::vector<float>(2, 1.0f));
}

TEST_F(OfflineMixTest, RecordedCallsNameTheHandleAndValues) {
  std::vector<std::string> log;
  kitRecordSoundCalls(&log);
  const int32_t h = load(makeWav(countingSamples(10), 1, 48000));
  kitSetSoundVolume(125, h);
  kitPlaySound(h, 3, 0);
  kitRecordSoundCalls(nullptr);
  kitStopSound(h);
  const std::string id = std::to_string(h);
  EXPECT_EQ(log, (std::vector<std::string>{"load " + id + " 64", "volume " + id + " 125", "play " + id + " 3 0"}));
}

}  // namespace
