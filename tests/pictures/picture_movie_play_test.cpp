// Movie pictures playing real clips: pictures of one movie share its
// playback, a looping movie starts again at its end, the movie effects
// reach the movie's picture, clock and sound, and a saved movie picture
// resumes where it was.

#include <gtest/gtest.h>

#include "../state/save_bytes.h"
#include "pictures/picture_image_cache.h"
#include "pictures/picture_movie_clip_support.h"
#include "pictures/picture_reload.h"
#include "pictures/picture_save.h"
#include "state/save_buffer.h"

namespace {

using Type = PictureEffectType;

// What one picture's update read from its movie, and what it shows.
struct Seen {
  int32_t position;
  int32_t playing;
  int frame;
};

::testing::AssertionResult sees(const Picture& p, const Seen& expected) {
  const int32_t told = kitTellMovie(p.graphHandle);
  const int frame = shownMovieFrame(p);
  if (p.videoPosition == expected.position && told == expected.position && p.videoPlaying == expected.playing &&
      frame == expected.frame)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "picture " << p.number << " read " << p.videoPosition << " ms (the kit "
                                       << told << "), playing " << p.videoPlaying << ", frame " << frame;
}

TEST_F(PictureMovieClipTest, PicturesOfOneMovieShareItsPlaybackAndItsPause) {
  // The looping movie, paused through one picture, is not taken for one
  // that ended by the other and started again.
  for (const std::string& source : {kPlainMovie, kLoopingMovie}) {
    SCOPED_TRACE(source);
    resetAll();
    showMovie(1, source);
    frame(150);
    showMovie(2, source);  // every show starts the movie again, for both
    EXPECT_EQ(rowsNamed(source), 1u);
    const Picture& one = pictureNumbered(1);
    const Picture& two = pictureNumbered(2);
    EXPECT_EQ(one.graphHandle, two.graphHandle);
    struct Step {
      int32_t pausedBy, resumedBy;  // picture numbers, 0 none
      int64_t ms;
      Seen both;
    };
    const Step steps[] = {
        {0, 0, 100, {100, 1, 1}}, {0, 0, 100, {200, 1, 2}}, {1, 0, 100, {200, 0, 2}},
        {0, 0, 300, {200, 0, 2}}, {0, 2, 100, {300, 1, 3}},
    };
    for (const Step& s : steps) {
      if (s.pausedBy) effect(s.pausedBy, Type::VideoSpeed, 0);
      if (s.resumedBy) effect(s.resumedBy, Type::VideoSpeed, 100);
      frame(s.ms);
      EXPECT_TRUE(sees(one, s.both));
      EXPECT_TRUE(sees(two, s.both));
    }
  }
}

TEST_F(PictureMovieClipTest, ALoopingMovieStartsAgainAtItsEndAnotherStopsOnItsLastFrame) {
  showMovie(1, kPlainMovie);
  showMovie(2, kLoopingMovie);
  ASSERT_NE(pictureNumbered(1).graphHandle, pictureNumbered(2).graphHandle);
  EXPECT_EQ(pictureNumbered(1).videoLoop, 0);
  EXPECT_EQ(pictureNumbered(2).videoLoop, 1);
  struct Step {
    int64_t ms;
    Seen plain, looping;
  };
  const Step steps[] = {
      {300, {300, 1, 3}, {300, 1, 3}},
      {100, {400, 0, 3}, {0, 1, 0}},  // both reach the end in this frame
      {150, {400, 0, 3}, {150, 1, 1}},
      {250, {400, 0, 3}, {0, 1, 0}},
  };
  for (const Step& s : steps) {
    frame(s.ms);
    EXPECT_TRUE(sees(pictureNumbered(1), s.plain));
    EXPECT_TRUE(sees(pictureNumbered(2), s.looping));
  }
  EXPECT_EQ(kitGetMovieState(pictureNumbered(1).graphHandle), 0);
}

TEST_F(PictureMovieClipTest, VideoSpeedSetsHowFastTheClockPlaysTheMovie) {
  struct Case {
    int32_t percent;
    int64_t ms;
    Seen after;
  };
  for (const Case& c : {Case{200, 100, {200, 1, 2}}, Case{50, 200, {100, 1, 1}}, Case{300, 200, {400, 0, 3}},
                        Case{0, 200, {0, 0, 0}}, Case{-5, 200, {0, 0, 0}}}) {
    SCOPED_TRACE(c.percent);
    showMovie(1, kPlainMovie);
    effect(1, Type::VideoSpeed, c.percent);
    EXPECT_EQ(pictureNumbered(1).videoSpeed, std::max(c.percent, 0));
    frame(c.ms);
    EXPECT_TRUE(sees(pictureNumbered(1), c.after));
  }
}

TEST_F(PictureMovieClipTest, VideoSeekLandsOnTheFrameDue) {
  showMovie(1, kPlainMovie);
  effect(1, Type::VideoSpeed, 0);
  struct Case {
    int32_t ms;
    Seen after;
  };
  for (const Case& c : {Case{250, {250, 0, 2}}, Case{0, {0, 0, 0}}, Case{399, {399, 0, 3}}, Case{100, {100, 0, 1}},
                        Case{9999, {400, 0, 3}}, Case{-50, {0, 0, 0}}}) {
    SCOPED_TRACE(c.ms);
    effect(1, Type::VideoSeek, c.ms);
    EXPECT_EQ(pictureNumbered(1).videoPosition, c.ms) << "stored as given until the update reads the movie";
    frame(50);
    EXPECT_TRUE(sees(pictureNumbered(1), c.after));
  }
  effect(1, Type::VideoSeek, 250);
  effect(1, Type::VideoSpeed, 100);
  frame(100);
  EXPECT_TRUE(sees(pictureNumbered(1), {350, 1, 3})) << "a playing movie goes on from where it was sought";
}

TEST_F(PictureMovieClipTest, VideoVolumeSetsTheLevelOfTheMoviesSound) {
  struct Case {
    int32_t percent, bgmVolume;
    float level;
  };
  // The clip's tone is at half level; 50 % of the game's full BGM volume,
  // or full volume at half the BGM volume, is 8750 of 10000.
  for (const Case& c : {Case{100, 100, 0.5f}, Case{50, 100, 0.4375f}, Case{100, 50, 0.4375f}, Case{0, 100, 0.0f},
                        Case{100, 0, 0.0f}}) {
    SCOPED_TRACE(::testing::Message() << c.percent << " % at BGM " << c.bgmVolume);
    systemState.bgmVolume = c.bgmVolume;
    showMovie(1, kPlainMovie);
    effect(1, Type::VideoVolume, c.percent);
    EXPECT_EQ(pictureNumbered(1).videoVolume, c.percent);
    frame(16);
    EXPECT_NEAR(soundLevel(), c.level, 0.02f);
  }
}

TEST_F(PictureMovieClipTest, ASavedMoviePictureResumesAtItsPositionSpeedAndVolume) {
  struct Case {
    const char* what;
    int32_t speed, seekMs, volume;
    Seen loaded;     // in the first frame after the load
    Seen later;      // 200 ms on
    float level;
  };
  const Case cases[] = {
      {"playing slowly and quietly", 50, 100, 50, {100, 1, 1}, {200, 1, 2}, 0.4375f},
      {"paused", 0, 250, 100, {250, 0, 2}, {250, 0, 2}, 0.0f},
      {"playing at full speed", 100, 0, 100, {0, 1, 0}, {200, 1, 2}, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetAll();
    showMovie(1, kPlainMovie);
    frame(300);
    effect(1, Type::VideoSpeed, c.speed);
    effect(1, Type::VideoSeek, c.seekMs);
    effect(1, Type::VideoVolume, c.volume);
    frame(0);
    const std::vector<uint8_t> section = writeSection([] { EXPECT_TRUE(writePictureSection(pictureList)); });

    // The movie is made again from its file at the load, starting from
    // its beginning as any new movie does.
    resetAll();
    clock_.advanceMs(5000);
    beginSaveRead(section, saveFormatVersion);
    ASSERT_TRUE(readPictureList(pictureList, true));
    ASSERT_EQ(pictureList.pictures.size(), 1u);
    const Picture& p = pictureNumbered(1);
    EXPECT_EQ(p.videoSpeed, c.speed);
    EXPECT_EQ(p.videoVolume, c.volume);
    frame(0);
    EXPECT_TRUE(sees(p, c.loaded));
    EXPECT_NEAR(soundLevel(), c.level, 0.02f);
    frame(200);
    EXPECT_TRUE(sees(p, c.later));
  }
}

TEST_F(PictureMovieClipTest, AGraphicsReloadLeavesAMoviePlayingWhereItWas) {
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    resetAll();
    showMovie(1, kLoopingMovie);
    effect(1, Type::VideoSpeed, 50);
    frame(300);
    const int32_t graph = pictureNumbered(1).graphHandle;
    reloadPictureGraphics(mode);
    // The next update puts back the position the picture last read, at
    // its speed.
    frame(100);
    EXPECT_EQ(pictureNumbered(1).graphHandle, graph);
    EXPECT_TRUE(sees(pictureNumbered(1), {150, 1, 1}));
    frame(100);
    EXPECT_TRUE(sees(pictureNumbered(1), {200, 1, 2}));
    EXPECT_NEAR(soundLevel(), kClipToneLevel, 0.02f);
  }
}

TEST_F(PictureMovieClipTest, AMovieFallsSilentWhenItsLastPictureIsErased) {
  showMovie(1, kLoopingMovie);
  showMovie(2, kLoopingMovie);
  frame(16);
  EXPECT_NEAR(soundLevel(), kClipToneLevel, 0.02f);
  for (int32_t number : {1, 2}) {
    SCOPED_TRACE(number);
    erasePicture(pictureNumbered(number), 0, 0, 0);
    frame(16);
    EXPECT_NEAR(soundLevel(), number == 1 ? kClipToneLevel : 0.0f, 0.02f);
  }
  EXPECT_EQ(pictureImageCache.rowCount(), 0u);
}

}  // namespace
