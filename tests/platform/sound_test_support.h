/*
 * A gtest fixture for mixing sound without an audio device. SetUp clears every loaded sound, sets
 * the mix rate to 48000 and resets storage type, loop-info handling and volume curve to 0, so each
 * test starts from the same mixer state. Tests load sounds from byte vectors, then pull
 * interleaved stereo frames from kitMixSound and read back the left channel.
 */
#pragma once
// Mixing without a device: each test loads its own sounds and pulls the mix
// at 48 kHz.

#include <gtest/gtest.h>

#include <vector>

#include "platform/handles.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "sound_fixtures.h"

class OfflineMixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kitDeleteAllSounds();
    // Setting the rate returns nonzero when it is refused; the message names the case that stops
    // it.
    ASSERT_EQ(kitSetSoundMixRate(48000), 0) << "the audio device is open";
    kitSetSoundStorageType(0);
    kitIgnoreSoundLoopInfo(0);
    kitUseOldVolumeCurve(0);
  }
  void TearDown() override {
    kitDeleteAllSounds();
    kitSetSoundStorageType(0);
    kitIgnoreSoundLoopInfo(0);
  }

  static int32_t load(const std::vector<uint8_t>& bytes) { return kitLoadSoundFromMemory(bytes.data(), bytes.size()); }
  // Interleaved stereo.
  static std::vector<float> pull(int frames) {
    // Every sample starts as -9, so any sample the mixer leaves unwritten stays visible in the
    // result.
    std::vector<float> out(static_cast<size_t>(frames) * 2, -9.0f);
    EXPECT_EQ(kitMixSound(out.data(), frames), frames);
    return out;
  }
  static std::vector<float> left(const std::vector<float>& stereo) {
    std::vector<float> l;
    for (size_t i = 0; i < stereo.size(); i += 2) l.push_back(stereo[i]);
    return l;
  }
  // The frame numbers that counting samples stand for.
  static std::vector<int> frameNumbers(const std::vector<float>& stereo) {
    std::vector<int> n;
    // Scales each left sample by 32768 and rounds it, so a sample of 0.5 reads as frame 16384.
    for (size_t i = 0; i < stereo.size(); i += 2) n.push_back(static_cast<int>(std::lround(stereo[i] * 32768.0f)));
    return n;
  }
};
