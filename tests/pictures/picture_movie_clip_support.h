#pragma once
// Movie pictures over real clips: the builder's four-frame clip written
// into the game folder under a plain and a looping name, the kit's clock
// moved by hand, and one game frame as the frame loop runs it (the movies
// take the clock, then every picture updates).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../platform/movie_fixtures.h"
#include "pictures/picture_effect.h"
#include "pictures/picture_frame.h"
#include "pictures/picture_timing_support.h"
#include "platform/pixels.h"

inline const std::string kPlainMovie = "op.ogv";
inline const std::string kLoopingMovie = "op_loop.ogv";

// Which of the clip's frames the picture's cell shows; -1 for none.
inline int shownMovieFrame(const Picture& p) {
  if (p.cellHandles.empty()) return -1;
  const uint32_t pixel = kitGetGraphPixel(p.cellHandles[0], 8, 8);
  for (size_t i = 0; i < kClipColours.size(); ++i)
    if (movieColourNear(pixel, kClipColours[i])) return static_cast<int>(i);
  return -1;
}

class PictureMovieClipTest : public PictureTimingTest {
 protected:
  void SetUp() override {
    PictureTimingTest::SetUp();
    kitDeleteAllSounds();
    ASSERT_EQ(kitSetSoundMixRate(48000), 0) << "the audio device is open";
    const std::vector<uint8_t> clip = fourFrameClip();
    for (const std::string& name : {kPlainMovie, kLoopingMovie})
      folder_.file(name, std::string(clip.begin(), clip.end()));
    savedBgmVolume_ = systemState.bgmVolume;
    systemState.bgmVolume = 100;
  }
  void TearDown() override {
    PictureTimingTest::TearDown();  // releases the movies with the cache
    kitDeleteAllSounds();
    systemState.bgmVolume = savedBgmVolume_;
  }

  // The show command on the picture of this number, made when missing.
  static Picture& showMovie(int32_t number, const std::string& source) {
    Picture* p = nullptr;
    for (Picture& q : pictureList.pictures)
      if (q.number == number) p = &q;
    if (!p) p = &addPicture(number);
    ShowArguments show;
    show.source = source;
    show.on(*p);
    return *p;
  }
  void frame(int64_t ms) {
    clock_.advanceMs(ms);
    kitUpdateMovies();
    updatePictures();
  }
  static void effect(int32_t number, PictureEffectType type, int32_t p1) {
    applyPictureRangeOperation(number, number, static_cast<int32_t>(type), p1, 0, 0, 0);
  }
  // The movie's sound as the mixer plays it now, past the resampler's
  // first samples.
  static float soundLevel() {
    pullMix(480);
    return mixPeak(pullMix(4800));
  }

  KitManualClock clock_{1'000'000};
  KitScopedClock scopedClock_{clock_};
  int32_t savedBgmVolume_ = 100;
};
