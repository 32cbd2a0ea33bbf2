// Until movies play, every movie operation answers "not a movie" and is
// harmless whatever handle it gets.

#include <gtest/gtest.h>

#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/movie.h"

namespace {

TEST(Movie, EveryHandleAnswersNotAMovie) {
  const int32_t still = kitMakeGraph(4, 4);
  const int32_t released = kitMakeGraph(4, 4);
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
  int w = 0, h = 0;
  EXPECT_EQ(kitGetGraphSize(still, &w, &h), 0);
  EXPECT_EQ(w, 4);
  kitReleaseHandle(still);
}

}  // namespace
