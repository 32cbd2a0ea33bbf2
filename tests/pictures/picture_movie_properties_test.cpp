// A movie picture's position and length as scripts read them.

#include <gtest/gtest.h>

#include "../platform/movie_fixtures.h"
#include "pictures/picture_properties.h"

namespace {

class PictureMoviePropertiesTest : public MovieTest {};

TEST_F(PictureMoviePropertiesTest, AStoppedMovieNearItsEndReportsItsLength) {
  Picture p;
  p.hidden = 0;
  p.graphHandle = load(fourFrameClip(false));
  ASSERT_GT(p.graphHandle, 0);
  EXPECT_EQ(getPictureProperty(p, 22), 400) << "four frames of 100 ms";
  kitSeekMovie(p.graphHandle, 390);
  const int32_t position = kitTellMovie(p.graphHandle);
  ASSERT_GE(position, 376);
  p.videoPlaying = 1;
  EXPECT_EQ(getPictureProperty(p, 21), position) << "a playing movie reports where it is";
  p.videoPlaying = 0;
  EXPECT_EQ(getPictureProperty(p, 21), 400);
  kitSeekMovie(p.graphHandle, 100);
  EXPECT_EQ(getPictureProperty(p, 21), kitTellMovie(p.graphHandle)) << "stopped far from the end";

  Picture still;
  still.graphHandle = kitMakeGraph(4, 4);
  EXPECT_EQ(getPictureProperty(still, 21), 0);
  EXPECT_EQ(getPictureProperty(still, 22), 0);
  kitReleaseHandle(still.graphHandle);
}

}  // namespace
