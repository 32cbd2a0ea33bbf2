#pragma once
// An Ogg Theora movie held in memory: the Ogg pages, the Theora pictures and
// the Vorbis sound beside them. Pictures are decoded forward; a jump back,
// or ahead past a key frame, starts again at the nearest earlier key frame,
// found by bisection over an index of the file's Theora pages. Damaged
// pages (bad checksums) are skipped, and the pictures after them wait for
// the next key frame, so broken input costs frames, never memory safety.
//
// Main thread only; the mixer never touches a stream.

#include <cstdint>
#include <memory>
#include <vector>

struct MovieStreamParts;

class MovieStream {
 public:
  // Null unless `bytes` are an Ogg stream with a Theora track whose headers
  // decode, whose sizes pass the image caps and which holds a frame.
  static std::unique_ptr<MovieStream> open(std::vector<uint8_t> bytes);
  // Whether `bytes` begin like an Ogg stream; cheap, for telling movies from
  // images before decoding either.
  static bool looksLikeOgg(const uint8_t* bytes, size_t size);
  ~MovieStream();
  MovieStream(const MovieStream&) = delete;
  MovieStream& operator=(const MovieStream&) = delete;

  // The picture region.
  int width() const;
  int height() const;
  int64_t frameCount() const;
  // Microseconds per frame, rounded.
  int64_t frameTimeUs() const;

  // Makes `frame` (clamped to the movie) the decoded picture. False when
  // the stream ends or breaks off before it; the last good picture stays.
  bool advanceTo(int64_t frame);
  // The decoded frame, -1 before the first and after a rewind.
  int64_t currentFrame() const;
  // Forgets the decoded picture and the sound read so far: the next
  // advanceTo starts again at its frame's key frame and reads the sound
  // afresh from there, so sound already taken can be taken again.
  void rewind();
  // The decoded picture as width() x height() opaque pixels.
  void picture(uint32_t* out);

  bool hasSound() const;
  int soundRate() const;
  // Sound samples in the whole stream, by its last page.
  int64_t soundLength() const;
  // Writes the stereo frames [from, from + frames) of the sound into `out`,
  // silence where nothing decoded covers them; samples before from + frames
  // are then let go. Returns the frames written: fewer when the sound ends.
  int takeSound(int64_t from, int frames, float* out);

 private:
  explicit MovieStream(std::unique_ptr<MovieStreamParts> parts);
  std::unique_ptr<MovieStreamParts> parts_;
};
