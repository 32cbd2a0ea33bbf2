/*
 * Routes the movie side of the per-picture update through one table of movie operations, held in a
 * function-local static that starts as the kit's own table and can be swapped. The update has two
 * stages. When the reapply flag is 1, it pushes the stored position, speed, volume and play state
 * back to the movie. Then, for movie pictures only, it polls the position and play state, and
 * restarts a looping movie that was playing and has stopped at or past its length.
 */
#include "pictures/picture_movie_state.h"

#include <algorithm>
#include <cmath>

#include "pictures/picture_arithmetic.h"
#include "platform/movie.h"
#include "state/system_state.h"

namespace {

PictureMovieOps& movieOps() {
  static PictureMovieOps ops = kitPictureMovieOps();
  return ops;
}

}  // namespace

PictureMovieOps kitPictureMovieOps() {
  return {kitSeekMovie, kitSetMovieSpeed, kitSetMovieVolume, kitPlayMovie, kitPauseMovie,
          kitTellMovie, kitGetMovieState, kitGetMovieFrameCount, kitGetMovieFrameTime};
}

const PictureMovieOps& pictureMovieOps() { return movieOps(); }

PictureMovieOps setPictureMovieOps(const PictureMovieOps& ops) {
  // The old table is copied out before the new one is assigned, so the caller can put it back
  // later.
  const PictureMovieOps previous = movieOps();
  movieOps() = ops;
  return previous;
}

int32_t pictureMovieVolume(int32_t videoVolume, int32_t bgmVolume) {
  // Example: volume 100 and BGM 50 give v = 50, a cube of 125000 and a result of 10000 - 1250 =
  // 8750. A volume or BGM of 0 gives v = 100 and a result of 0.
  const int64_t v = 100 - int64_t{videoVolume} * bgmVolume / 100;
  const double cube = std::trunc(static_cast<double>(v) * static_cast<double>(v) * static_cast<double>(v));
  const int64_t c = truncToInt64(cube);
  return clampToInt32(10000 - c / 100);
}

// Frames times microseconds per frame overflows 32 bits past about 35
// minutes, so the product is formed in 64.
int32_t pictureMovieLength(int32_t graph) {
  const PictureMovieOps& ops = movieOps();
  const int64_t frames = ops.frameCount(graph);
  const int64_t frameTime = std::max<int32_t>(ops.frameTime(graph), 1);
  return clampToInt32(frames * frameTime / 1000);
}

void updatePictureMovie(Picture& picture) {
  const PictureMovieOps& ops = movieOps();
  const int32_t graph = picture.graphHandle;
  // The flag is cleared before the kit calls, so the stored state is pushed once per reapply
  // request.
  if (picture.videoReapply == 1) {
    picture.videoReapply = 0;
    ops.seek(graph, picture.videoPosition);
    // The speed is stored as a percentage, so 100 becomes 1.0.
    ops.setSpeed(graph, picture.videoSpeed * 0.01);
    ops.setVolume(pictureMovieVolume(picture.videoVolume, systemState.bgmVolume), graph);
    if (picture.videoPlaying == 1)
      ops.play(graph, 1, 0);
    else
      ops.pause(graph, 0);
  }
  if (!picture.isVideo) return;
  // This is taken before polling, so only a movie that was playing at the last update and has now
  // stopped counts as having run to its end.
  const int32_t wasPlaying = picture.videoPlaying;
  picture.videoPosition = ops.tell(graph);
  picture.videoPlaying = ops.state(graph);
  const bool ranToItsEnd = picture.videoPlaying == 0 && picture.videoPosition >= pictureMovieLength(graph);
  if (picture.videoLoop == 1 && wasPlaying == 1 && ranToItsEnd) {
    ops.seek(graph, 0);
    picture.videoPosition = 0;
    ops.play(graph, 1, 0);
    picture.videoPlaying = 1;
  }
}
