#pragma once
// Movie files for made games and tests: Ogg Theora video, with Vorbis sound
// when the clip has samples, encoded by the system's own encoders.

#include <cstdint>
#include <vector>

struct MovieClip {
  int width = 16;
  int height = 16;
  int framesPerSecondNumerator = 10;
  int framesPerSecondDenominator = 1;
  // One picture per frame, 0xAARRGGBB rows packed, width x height each.
  std::vector<std::vector<uint32_t>> frames;
  // Mono sound in -1..1; none makes a silent movie.
  std::vector<float> sound;
  int soundRate = 48000;
  // A key frame every this many frames.
  int keyFrameInterval = 64;
  // 0: 4:2:0, 2: 4:2:2, 3: 4:4:4 (Theora's pixel formats).
  int pixelFormat = 0;
  int quality = 63;  // 0..63
  // Places the picture in the bottom-right corner of the coded frame
  // (all the padding before it), as some encoders do.
  bool offsetPicture = false;
};

std::vector<uint8_t> buildMovie(const MovieClip& clip);

// Frames of one solid colour each.
std::vector<std::vector<uint32_t>> solidMovieFrames(int width, int height, const std::vector<uint32_t>& colours);
// A sine tone of `hz` for `seconds`, mono.
std::vector<float> movieTone(double hz, double seconds, int rate, float amplitude);
