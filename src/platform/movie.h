#pragma once
// Movies played in graphs. Ogg Theora playback comes later; until then no
// graph carries a movie, so every operation answers "not a movie" for any
// handle (0, -1, stills and released ones alike) and changes nothing.
//
// Positions and frame times are milliseconds and microseconds, speed 1.0 is
// normal, volume runs 0..10000, state 1 while playing.

#include <cstdint>

// 0 when the graph's movie starts (or goes on) playing, -1 when the graph
// carries no movie; the result is how callers tell a movie from a still.
int kitPlayMovie(int32_t graph, int loopType = 1, int playType = 0);
int kitPauseMovie(int32_t graph, int drawFrame = 0);
int kitSeekMovie(int32_t graph, int32_t milliseconds);
int kitSetMovieVolume(int32_t volume, int32_t graph);
int kitSetMovieSpeed(int32_t graph, double speed);
// The position in milliseconds; 0 for a graph without a movie.
int32_t kitTellMovie(int32_t graph);
// 1 playing, 0 paused or stopped; -1 without a movie.
int kitGetMovieState(int32_t graph);
// Frames of the whole movie; -1 without a movie.
int32_t kitGetMovieFrameCount(int32_t graph);
// Microseconds per frame; -1 without a movie.
int32_t kitGetMovieFrameTime(int32_t graph);
