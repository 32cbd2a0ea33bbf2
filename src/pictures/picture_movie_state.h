#pragma once
// The movie side of the per-picture update: a movie picture whose state
// came from a save (or a graphics reload) gets its position, speed, volume
// and play state back; a playing movie's position and state are polled,
// and a looping one that stopped starts again from its beginning.
//
// The kit's movie operations are reached through a table that tests can
// replace with recording ones.

#include <cstdint>

#include "pictures/picture.h"

struct PictureMovieOps {
  int (*seek)(int32_t graph, int32_t milliseconds);
  int (*setSpeed)(int32_t graph, double speed);
  int (*setVolume)(int32_t volume, int32_t graph);
  int (*play)(int32_t graph, int loopType, int playType);
  int (*pause)(int32_t graph, int drawFrame);
  int32_t (*tell)(int32_t graph);
  int (*state)(int32_t graph);
  int32_t (*frameCount)(int32_t graph);
  int32_t (*frameTime)(int32_t graph);
};

// The kit's own operations.
PictureMovieOps kitPictureMovieOps();
// The table in use.
const PictureMovieOps& pictureMovieOps();
// Replaces the table; the previous one is returned.
PictureMovieOps setPictureMovieOps(const PictureMovieOps& ops);

// 0..10000 for the kit from the picture's volume percentage and the BGM
// volume percentage: 10000 - trunc(v^3) / 100 with v = 100 - volume x bgm
// / 100.
int32_t pictureMovieVolume(int32_t videoVolume, int32_t bgmVolume);

// The movie's length in milliseconds: frame count x frame time (in
// microseconds, at least 1); 0 or less without a movie.
int32_t pictureMovieLength(int32_t graph);

// A movie that came back from a save or a graphics reload gets its
// position, speed, volume and play state again; a movie picture reads its
// position and state, and a looping movie that ran to its end starts again
// from its beginning. A looping movie that stopped before its end was
// paused (perhaps through another picture of the same movie, which shares
// its playback) and stays paused.
void updatePictureMovie(Picture& picture);
