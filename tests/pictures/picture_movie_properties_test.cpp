// A movie picture's position and length as scripts read them.

#include <gtest/gtest.h>

#include "../platform/movie_fixtures.h"
#include "pictures/picture_movie_clip_support.h"
#include "pictures/picture_properties.h"

namespace {

// These tests load clips straight through MovieTest, without the picture list or its cache.
class PictureMoviePropertiesTest : public MovieTest {};

// As this test reads them, property 22 gives the movie's length and 21 its position.
TEST_F(PictureMoviePropertiesTest, AStoppedMovieNearItsEndReportsItsLength) {
  Picture p;
  p.hidden = 0;
  p.graphHandle = load(fourFrameClip(false));
  ASSERT_GT(p.graphHandle, 0);
  EXPECT_EQ(getPictureProperty(p, 22), 400) << "four frames of 100 ms";
  // A seek to 390 may land anywhere from 376 up, so the position is read back rather than assumed.
  kitSeekMovie(p.graphHandle, 390);
  const int32_t position = kitTellMovie(p.graphHandle);
  ASSERT_GE(position, 376);
  p.videoPlaying = 1;
  EXPECT_EQ(getPictureProperty(p, 21), position) << "a playing movie reports where it is";
  p.videoPlaying = 0;
  // Stopped this near the end, the position reads as the full length instead of the kit's own
  // reading.
  EXPECT_EQ(getPictureProperty(p, 21), 400);
  kitSeekMovie(p.graphHandle, 100);
  EXPECT_EQ(getPictureProperty(p, 21), kitTellMovie(p.graphHandle)) << "stopped far from the end";

  // A graph that is not a movie reports 0 for both properties.
  Picture still;
  still.graphHandle = kitMakeGraph(4, 4);
  EXPECT_EQ(getPictureProperty(still, 21), 0);
  EXPECT_EQ(getPictureProperty(still, 22), 0);
  kitReleaseHandle(still.graphHandle);
}

}  // namespace

namespace {

using Type = PictureEffectType;

// Each step applies its effect and then runs a frame when one is given. Pausing 10 ms from the end
// reports 400. Seeking back to 120 while paused reports 120 again. Playing 300 ms from 120 passes
// the end, reports 400 and clears videoPlaying.
TEST_F(PictureMovieClipTest, PositionAndLengthOfAShownMovieAsItPlaysIsSoughtAndEnds) {
  showMovie(1, kPlainMovie);
  struct Step {
    const char* what;
    Type type;
    int32_t p1;
    int64_t ms;  // a frame of this long afterwards; -1 none
    int32_t position;
  };
  const Step steps[] = {
      {"playing", Type::VideoSpeed, 100, 150, 150},
      {"sought while playing", Type::VideoSeek, 250, -1, 250},
      {"playing on", Type::VideoSpeed, 100, 20, 270},
      {"sought near the end", Type::VideoSeek, 390, -1, 390},
      {"paused near the end", Type::VideoSpeed, 0, 10, 400},
      {"sought back while paused", Type::VideoSeek, 120, 10, 120},
      {"played to the end", Type::VideoSpeed, 100, 300, 400},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    effect(1, s.type, s.p1);
    if (s.ms >= 0) frame(s.ms);
    EXPECT_EQ(getPicturePropertyOfNumber(1, 21), s.position);
    EXPECT_EQ(getPicturePropertyOfNumber(1, 22), 400);
  }
  EXPECT_EQ(pictureNumbered(1).videoPlaying, 0);
}

}  // namespace
