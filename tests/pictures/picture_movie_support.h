#pragma once
// Pictures whose movie operations are recorded instead of reaching the
// kit: each call as a line of text, and the position and state the kit
// would report chosen by the test.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/picture_movie_state.h"
#include "pictures/picture_timing_support.h"

struct MovieRecord {
  std::vector<std::string> calls;
  int32_t position = 0;
  int state = 1;
  int32_t frameCount = 5, frameTime = 100000;  // 500 ms
};
inline MovieRecord movieRecord;

inline PictureMovieOps recordingMovieOps() {
  return {
      [](int32_t, int32_t ms) { movieRecord.calls.push_back("seek " + std::to_string(ms)); return 0; },
      [](int32_t, double speed) { movieRecord.calls.push_back("speed " + std::to_string(speed)); return 0; },
      [](int32_t volume, int32_t) { movieRecord.calls.push_back("volume " + std::to_string(volume)); return 0; },
      [](int32_t, int, int) { movieRecord.calls.push_back("play"); return 0; },
      [](int32_t, int) { movieRecord.calls.push_back("pause"); return 0; },
      [](int32_t) { return movieRecord.position; },
      [](int32_t) { return movieRecord.state; },
      [](int32_t) { return movieRecord.frameCount; },
      [](int32_t) { return movieRecord.frameTime; },
  };
}

class PictureMovieTest : public PictureTimingTest {
 protected:
  void SetUp() override {
    PictureTimingTest::SetUp();
    movieRecord = MovieRecord();
    saved_ = setPictureMovieOps(recordingMovieOps());
  }
  void TearDown() override {
    setPictureMovieOps(saved_);
    PictureTimingTest::TearDown();
  }
  PictureMovieOps saved_{};
};
