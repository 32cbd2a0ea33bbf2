#pragma once
// Sound decoders: Ogg Vorbis, Ogg Opus and RIFF WAVE, read from bytes held
// in memory. A sound keeps its file's bytes once; every voice that streams
// it opens a decoder of its own over them, so voices never share a read
// position.

#include <cstdint>
#include <memory>
#include <vector>

using SoundBytes = std::shared_ptr<const std::vector<uint8_t>>;

struct SoundFormat {
  int channels = 0;
  int sampleRate = 0;
  // Length in frames (one sample per channel), -1 when the file does not
  // say.
  int64_t frames = -1;
  // Loop points the file carries in its comments ("LOOPSTART=",
  // "LOOPLENGTH="), in frames; -1 when absent.
  int64_t loopStart = -1;
  int64_t loopEnd = -1;
};

class SoundDecoder {
 public:
  virtual ~SoundDecoder() = default;
  const SoundFormat& format() const { return format_; }
  // Reads up to `frames` frames, interleaved, into `out` (room for
  // frames x channels floats). Returns the frames read; 0 at the end or on
  // damaged data.
  virtual int64_t read(float* out, int64_t frames) = 0;
  // Moves to a frame, exactly. False when the data cannot seek there.
  virtual bool seek(int64_t frame) = 0;

 protected:
  SoundFormat format_;
};

// Channel counts and rates beyond these are refused as damaged data.
inline constexpr int kMaxSoundChannels = 32;
inline constexpr int kMaxSoundRate = 384000;

// A decoder for the file's format (told by its first bytes), or null when
// the bytes are no sound we read or are damaged.
std::unique_ptr<SoundDecoder> openSoundDecoder(const SoundBytes& bytes);

std::unique_ptr<SoundDecoder> openWavDecoder(const SoundBytes& bytes);
std::unique_ptr<SoundDecoder> openVorbisDecoder(const SoundBytes& bytes);
std::unique_ptr<SoundDecoder> openOpusDecoder(const SoundBytes& bytes);

// Loop tags of a comment list ("LOOPSTART=n", "LOOPLENGTH=n", any letter
// case in the key), into the format's loop points. Values saturate.
void readLoopComments(const char* const* comments, const int* lengths, int count, SoundFormat& format);
