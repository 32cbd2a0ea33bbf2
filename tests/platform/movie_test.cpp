// Movie graphs: frames follow the kit's clock, seeking, pausing, speed,
// the end, volume through the mixer, and "not a movie" for everything else.

#include <gtest/gtest.h>

#include <cmath>

#include "movie_fixtures.h"
#include "platform/graph.h"
#include "platform/pixels.h"

namespace {

// Every movie call is made on handle 0, on -1, on a released graph and on a still graph. Each
// answers -1 except kitTellMovie, which answers 0. The still graph's pixel and size must come
// through those calls and a kitUpdateMovies pass unchanged.
TEST(MovieNotAMovie, EveryOtherHandleAnswersNotAMovieAndStaysUnchanged) {
  const int32_t still = kitMakeGraph(4, 4);
  kitSetGraphPixel(still, 1, 1, 0xFF123456);
  const int32_t released = kitMakeGraph(4, 4);
  // Released before the loop, so this handle number no longer names a live graph when the calls
  // reach it.
  kitReleaseHandle(released);
  for (int32_t graph : {0, -1, still, released}) {
    EXPECT_EQ(kitPlayMovie(graph, 1, 0), -1) << graph;
    EXPECT_EQ(kitPauseMovie(graph, 0), -1);
    EXPECT_EQ(kitSeekMovie(graph, 0), -1);
    EXPECT_EQ(kitSetMovieVolume(10000, graph), -1);
    EXPECT_EQ(kitSetMovieSpeed(graph, 1.0), -1);
    EXPECT_EQ(kitTellMovie(graph), 0);
    EXPECT_EQ(kitGetMovieState(graph), -1);
    EXPECT_EQ(kitGetMovieFrameCount(graph), -1);
    EXPECT_EQ(kitGetMovieFrameTime(graph), -1);
  }
  kitUpdateMovies();
  EXPECT_EQ(kitGetGraphPixel(still, 1, 1), 0xFF123456u);
  int w = 0, h = 0;
  EXPECT_EQ(kitGetGraphSize(still, &w, &h), 0);
  EXPECT_EQ(w, 4);
  kitReleaseHandle(still);
}

TEST_F(MovieTest, LoadsByContentWithSizeFrameCountAndFrameTime) {
  const int32_t movie = load(fourFrameClip());
  ASSERT_GT(movie, 0);
  int w = 0, h = 0;
  EXPECT_EQ(kitGetGraphSize(movie, &w, &h), 0);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);
  EXPECT_EQ(kitGetMovieFrameCount(movie), 4);
  // 100000 is what kitGetMovieFrameTime reports for the clip's 10 frames a second.
  EXPECT_EQ(kitGetMovieFrameTime(movie), 100000);
  EXPECT_EQ(kitPlayMovie(movie, 1, 0), 0);
  EXPECT_EQ(kitGetMovieState(movie), 1);
  // The first frame is in place as soon as play is called, with no kitUpdateMovies step before the
  // read.
  EXPECT_TRUE(movieColourNear(kitGetGraphPixel(movie, 8, 8), kClipColours[0]));
}

TEST_F(MovieTest, FramesFollowTheClockInEveryChromaLayout) {
  // Each pixel format goes to the builder as pixelFormat and must decode to the same solid colours
  // within the tolerance.
  for (int format : {0, 2, 3}) {
    SCOPED_TRACE(format);
    const int32_t movie = load(fourFrameClip(false, format));
    ASSERT_GT(movie, 0);
    // The derived graph is never updated itself, yet it is checked against every frame, so it has
    // to show the movie's current picture.
    const int32_t cell = kitDeriveGraph(4, 4, 8, 8, movie);
    ASSERT_EQ(kitPlayMovie(movie, 1, 0), 0);
    for (int frame = 0; frame < 4; ++frame) {
      SCOPED_TRACE(frame);
      for (auto [x, y] : {std::pair{0, 0}, {15, 15}, {7, 9}})
        EXPECT_TRUE(movieColourNear(kitGetGraphPixel(movie, x, y), kClipColours[static_cast<size_t>(frame)]));
      EXPECT_TRUE(movieColourNear(kitGetGraphPixel(cell, 0, 0), kClipColours[static_cast<size_t>(frame)]));
      EXPECT_EQ(kitGetGraphPixel(movie, 3, 3) >> 24, 0xFFu);
      // One frame time of clock, so the next pass expects the next colour.
      step(100);
    }
    kitReleaseHandle(cell);
  }
}

TEST_F(MovieTest, LateFramesAreSkippedToTheOneDue) {
  const int32_t movie = load(fourFrameClip());
  ASSERT_EQ(kitPlayMovie(movie, 1, 0), 0);
  // 250 ms is two and a half frame times. The frame due is 250 / 100 = 2, so frame 1 is never
  // drawn. Tell gives the exact 250, not a frame boundary.
  step(250);
  EXPECT_EQ(kitTellMovie(movie), 250);
  EXPECT_TRUE(movieColourNear(kitGetGraphPixel(movie, 8, 8), kClipColours[2]));
}

TEST_F(MovieTest, SeekLandsOnTheFrameDueForwardAndBack) {
  const int32_t movie = load(fourFrameClip());
  struct Case {
    int32_t ms;
    int32_t told;
    size_t frame;
  };
  // The movie is never played, so seeking alone updates the picture. -50 clamps to 0; 9999 clamps
  // to the 400 ms length (4 frames x 100 ms), which shows frame 3, as 399 does.
  for (const Case c : {Case{250, 250, 2}, {0, 0, 0}, {399, 399, 3}, {100, 100, 1}, {-50, 0, 0}, {9999, 400, 3}}) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(kitSeekMovie(movie, c.ms), 0);
    EXPECT_EQ(kitTellMovie(movie), c.told);
    EXPECT_TRUE(movieColourNear(kitGetGraphPixel(movie, 8, 8), kClipColours[c.frame]));
  }
}

TEST_F(MovieTest, PauseHoldsFrameAndPosition) {
  const int32_t movie = load(fourFrameClip());
  ASSERT_EQ(kitPlayMovie(movie, 1, 0), 0);
  step(120);
  EXPECT_EQ(kitPauseMovie(movie, 0), 0);
  EXPECT_EQ(kitGetMovieState(movie), 0);
  step(200);
  // 120 ms into frame 1 (120 / 100 = 1). The 200 ms of clock during the pause add nothing, and 100
  // ms after resuming gives 220, which is frame 2.
  EXPECT_EQ(kitTellMovie(movie), 120);
  EXPECT_TRUE(movieColourNear(kitGetGraphPixel(movie, 8, 8), kClipColours[1]));
  EXPECT_EQ(kitPlayMovie(movie, 1, 0), 0);
  step(100);
  EXPECT_EQ(kitTellMovie(movie), 220);
  EXPECT_TRUE(movieColourNear(kitGetGraphPixel(movie, 8, 8), kClipColours[2]));
}

TEST_F(MovieTest, SpeedScalesTheClockAndTheEndStopsOnTheLastFrame) {
  struct Case {
    double speed;
    int64_t playingAfterMs;  // still playing here
    int64_t endedAfterMs;    // stopped here
  };
  // The clip lasts 400 ms of movie time, so the clock needs 400 / speed ms: 200 at speed 2, 800 at
  // 0.5. Tell still reports movie time, 400.
  for (const Case c : {Case{1.0, 390, 400}, {2.0, 190, 200}, {0.5, 790, 800}}) {
    SCOPED_TRACE(c.speed);
    const int32_t movie = load(fourFrameClip());
    ASSERT_EQ(kitSetMovieSpeed(movie, c.speed), 0);
    ASSERT_EQ(kitPlayMovie(movie, 1, 0), 0);
    step(c.playingAfterMs);
    EXPECT_EQ(kitGetMovieState(movie), 1);
    step(c.endedAfterMs - c.playingAfterMs);
    EXPECT_EQ(kitGetMovieState(movie), 0);
    EXPECT_EQ(kitTellMovie(movie), 400);
    EXPECT_TRUE(movieColourNear(kitGetGraphPixel(movie, 8, 8), kClipColours[3]));
    // Played again at its end it stays stopped; sought back it plays.
    EXPECT_EQ(kitPlayMovie(movie, 1, 0), 0);
    // Played again at its end, the movie is back to state 0 after one update.
    step(10);
    EXPECT_EQ(kitGetMovieState(movie), 0);
    EXPECT_EQ(kitSeekMovie(movie, 0), 0);
    EXPECT_EQ(kitPlayMovie(movie, 1, 0), 0);
    EXPECT_EQ(kitGetMovieState(movie), 1);
    EXPECT_TRUE(movieColourNear(kitGetGraphPixel(movie, 8, 8), kClipColours[0]));
  }
  // graphs_.back() is the last case's movie, still loaded.
  EXPECT_EQ(kitSetMovieSpeed(graphs_.back(), -1.0), -1);
}

TEST_F(MovieTest, VolumeIsALinearGainOnTheTone) {
  struct Case {
    int32_t volume;
    float level;
  };
  // 10000 gives full level and 5000 half; 20000 is expected at the same level as 10000, not
  // double.
  for (const Case c : {Case{10000, kClipToneLevel}, {5000, kClipToneLevel / 2}, {0, 0.0f}, {20000, kClipToneLevel}}) {
    SCOPED_TRACE(c.volume);
    const int32_t movie = load(fourFrameClip());
    ASSERT_EQ(kitSetMovieVolume(c.volume, movie), 0);
    ASSERT_EQ(kitPlayMovie(movie, 1, 0), 0);
    step(16);
    // 480 frames are 10 ms at the 48000 rate set in SetUp; 4800 frames are 0.1 s.
    pullMix(480);  // past the resampler's first samples
    const float level = mixPeak(pullMix(4800));
    EXPECT_NEAR(level, c.level, 0.05f);
    kitReleaseHandle(movie);
    // Dropped from graphs_ so TearDown does not release it again, and the next case's movie is the
    // only one in the mix.
    graphs_.pop_back();
  }
}

TEST_F(MovieTest, ASeekSoundsAtOnceWhereverItLands) {
  // The sound is taken from the stream ahead of the picture; a seek back
  // into what was taken, or forward within it, still sounds at once.
  struct Case {
    int64_t playedMs;
    int32_t seekMs;
  };
  for (const Case c : {Case{0, 0}, Case{60, 20}, Case{0, 100}, Case{250, 0}, Case{120, 390}}) {
    SCOPED_TRACE(::testing::Message() << "played " << c.playedMs << " ms, sought to " << c.seekMs);
    const int32_t movie = load(fourFrameClip());
    ASSERT_EQ(kitPlayMovie(movie, 1, 0), 0);
    step(c.playedMs);
    ASSERT_EQ(kitSeekMovie(movie, c.seekMs), 0);
    EXPECT_EQ(kitTellMovie(movie), c.seekMs);
    // The frame is seekMs / 100 in whole numbers: 390 gives 3, 20 gives 0.
    EXPECT_TRUE(movieColourNear(kitGetGraphPixel(movie, 8, 8), kClipColours[static_cast<size_t>(c.seekMs / 100)]));
    pullMix(240);
    EXPECT_NEAR(mixPeak(pullMix(240)), kClipToneLevel, 0.05f);
    kitReleaseHandle(movie);
    graphs_.pop_back();
  }
}

TEST_F(MovieTest, TheSoundFollowsTheSpeedThroughItsRate) {
  // The 440 Hz tone crosses zero 88 times in 0.1 s; twice as fast, twice
  // as often, and half as fast, half as often.
  for (auto [speed, crossings] : {std::pair{1.0, 88}, {2.0, 176}, {0.5, 44}}) {
    SCOPED_TRACE(speed);
    const int32_t movie = load(fourFrameClip());
    ASSERT_EQ(kitSetMovieSpeed(movie, speed), 0);
    ASSERT_EQ(kitPlayMovie(movie, 1, 0), 0);
    // One millisecond is enough to start the movie's sound.
    step(1);
    pullMix(480);
    const std::vector<float> mix = pullMix(4800);
    int count = 0;
    // The stride of 2 reads only the left channel of the interleaved frames. 440 Hz over 0.1 s
    // gives 44 cycles, so 88 sign changes.
    for (size_t i = 2; i < mix.size(); i += 2) count += (mix[i - 2] < 0) != (mix[i] < 0);
    EXPECT_NEAR(count, crossings, 4);
    kitReleaseHandle(movie);
    graphs_.pop_back();
  }
}

TEST_F(MovieTest, SoundKeepsPaceWithThePictureFrameByFrame) {
  // As in a running game: each frame the clock moves 20 ms and the device
  // takes 20 ms of sound. The tone sounds without gaps while the picture
  // plays and falls silent once it has ended.
  const int32_t movie = load(fourFrameClip());
  ASSERT_EQ(kitPlayMovie(movie, 1, 0), 0);
  // An update with no clock step, so the first 20 ms pull already has the movie started.
  kitUpdateMovies();
  for (int frame = 0; frame < 30; ++frame) {
    // 960 frames are 20 ms at 48000.
    const float level = mixPeak(pullMix(960));
    const int64_t ms = frame * 20;
    // The first pull and 360 to 440 ms are left unchecked, around the start and the 400 ms end of
    // the 0.4 s tone.
    if (ms >= 20 && ms < 360) {
      EXPECT_NEAR(level, kClipToneLevel, 0.06f) << ms;
    } else if (ms >= 460) {
      EXPECT_EQ(level, 0.0f) << ms;
    }
    step(20);
  }
  EXPECT_EQ(kitGetMovieState(movie), 0);
}

TEST_F(MovieTest, PausedAndSilentMoviesAddNothingToTheMix) {
  const int32_t silent = load(fourFrameClip(false));
  ASSERT_EQ(kitPlayMovie(silent, 1, 0), 0);
  // Loaded but never played, so it stays in state 0 and adds nothing, while the silent movie plays
  // with no sound track.
  const int32_t paused = load(fourFrameClip());
  step(16);
  EXPECT_EQ(mixPeak(pullMix(4800)), 0.0f);
  EXPECT_EQ(kitGetMovieState(paused), 0);
}

}  // namespace
