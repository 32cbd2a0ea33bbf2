#include "platform/movie.h"

int kitPlayMovie(int32_t, int, int) { return -1; }
int kitPauseMovie(int32_t, int) { return -1; }
int kitSeekMovie(int32_t, int32_t) { return -1; }
int kitSetMovieVolume(int32_t, int32_t) { return -1; }
int kitSetMovieSpeed(int32_t, double) { return -1; }
int32_t kitTellMovie(int32_t) { return 0; }
int kitGetMovieState(int32_t) { return -1; }
int32_t kitGetMovieFrameCount(int32_t) { return -1; }
int32_t kitGetMovieFrameTime(int32_t) { return -1; }
