#include <algorithm>

#include "fuzz_ogg_pages.h"
#include "fuzz_targets.h"
#include "platform/movie_stream.h"

namespace {

// Pictures larger than this are decoded but not converted: the target's
// own buffer must stay small, the decoder's allocation is the reader's.
constexpr int64_t kMoviePicturePixels = 1 << 20;
// Frames played forward before the jumps; the stream's packets bound the
// work of each jump.
constexpr int64_t kMovieFramesPlayed = 12;
constexpr int kMovieSoundChunk = 1024;
constexpr int kMovieSoundChunks = 8;

void showFrame(MovieStream& movie, std::vector<uint32_t>& pixels) {
  if (pixels.empty()) return;
  movie.picture(pixels.data());
}

}  // namespace

bool fuzzMovie(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  setOggPageChecksums(bytes);
  std::unique_ptr<MovieStream> movie = MovieStream::open(std::move(bytes));
  if (!movie) return false;
  const int64_t pixelCount = int64_t{movie->width()} * movie->height();
  std::vector<uint32_t> pixels(pixelCount <= kMoviePicturePixels ? static_cast<size_t>(pixelCount) : 0);
  std::vector<float> sound(2 * kMovieSoundChunk);
  int64_t soundAt = 0;
  const int64_t played = std::min(movie->frameCount(), kMovieFramesPlayed);
  // Played as the player does: a picture, then the sound that goes with it.
  for (int64_t frame = 0; frame < played; ++frame) {
    if (movie->advanceTo(frame)) showFrame(*movie, pixels);
    if (movie->hasSound() && frame < kMovieSoundChunks) {
      soundAt += movie->takeSound(soundAt, kMovieSoundChunk, sound.data());
    }
  }
  // A jump to the end, one back and a rewind to the start.
  if (movie->advanceTo(movie->frameCount() - 1)) showFrame(*movie, pixels);
  if (movie->advanceTo(movie->frameCount() / 2)) showFrame(*movie, pixels);
  movie->rewind();
  if (movie->advanceTo(0)) showFrame(*movie, pixels);
  if (movie->hasSound()) movie->takeSound(0, kMovieSoundChunk, sound.data());
  return true;
}
