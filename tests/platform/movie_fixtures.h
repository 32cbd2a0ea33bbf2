#pragma once
// Movie clips made by the builder's encoders, and a fixture that loads
// them with the kit's clock held still.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "builder/movie_writer.h"
#include "builder/sound_writer.h"
#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/movie.h"
#include "platform/sound.h"
#include "sound_fixtures.h"

// 16 x 16, four frames at 10 a second, each a solid colour, with a 0.4 s
// tone of 440 Hz at half level.
inline const std::vector<uint32_t> kClipColours = {0xFFC83232, 0xFF32C832, 0xFF3232C8, 0xFFC8C832};
constexpr float kClipToneLevel = 0.5f;

inline std::vector<uint8_t> fourFrameClip(bool withSound = true, int pixelFormat = 0) {
  MovieClip clip;
  clip.frames = solidMovieFrames(16, 16, kClipColours);
  if (withSound) clip.sound = movieTone(440.0, 0.4, 48000, kClipToneLevel);
  clip.pixelFormat = pixelFormat;
  clip.keyFrameInterval = 2;
  return buildMovie(clip);
}

// An Ogg file holding only Vorbis sound.
inline std::vector<uint8_t> encodeOggSoundOnly() { return buildOggVorbis(soundfix::sine(4410, 1, 440.0, 22050), 1, 22050); }

// Interleaved stereo frames of the mix, pulled offline.
inline std::vector<float> pullMix(int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2, -9.0f);
  EXPECT_EQ(kitMixSound(out.data(), frames), frames);
  return out;
}
inline float mixPeak(const std::vector<float>& samples) {
  float p = 0;
  for (float s : samples) p = std::max(p, std::abs(s));
  return p;
}

class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kitDeleteAllSounds();
    ASSERT_EQ(kitSetSoundMixRate(48000), 0) << "the audio device is open";
  }
  void TearDown() override {
    for (int32_t g : graphs_) kitReleaseHandle(g);
    kitDeleteAllSounds();
  }
  int32_t load(std::vector<uint8_t> bytes) {
    const int32_t g = kitLoadMovieGraph(std::move(bytes));
    if (g > 0) graphs_.push_back(g);
    return g;
  }
  void step(int64_t ms) {
    clock_.advanceMs(ms);
    kitUpdateMovies();
  }
  KitManualClock clock_{1'000'000};
  KitScopedClock scoped_{clock_};
  std::vector<int32_t> graphs_;
};

// Within `tolerance` on every colour channel.
inline ::testing::AssertionResult movieColourNear(uint32_t actual, uint32_t expected, int tolerance = 4) {
  for (int shift : {0, 8, 16, 24}) {
    const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
  }
  return ::testing::AssertionSuccess();
}
