// RIFF WAVE: integer PCM of 8, 16, 24 and 32 bits and IEEE floats of 32 and
// 64 bits, plain or in the extensible header. Every chunk length is checked
// against the bytes that are there; a data chunk longer than the file is
// cut to what the file holds. The first loop of a sampler chunk ("smpl"),
// before or after the samples, gives the file's loop points.

#include <algorithm>
#include <cstring>

#include "platform/sound_decoder.h"

namespace {

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

enum class SampleKind { Integer, Float };

class WavDecoder : public SoundDecoder {
 public:
  WavDecoder(SoundBytes bytes, size_t dataAt, int64_t frames, int channels, int rate, int bytesPerSample,
             SampleKind kind)
      : bytes_(std::move(bytes)), dataAt_(dataAt), bytesPerSample_(bytesPerSample), kind_(kind) {
    format_.channels = channels;
    format_.sampleRate = rate;
    format_.frames = frames;
  }

  int64_t read(float* out, int64_t frames) override {
    const int64_t n = std::clamp<int64_t>(format_.frames - position_, 0, std::max<int64_t>(frames, 0));
    const size_t frameBytes = static_cast<size_t>(bytesPerSample_) * static_cast<size_t>(format_.channels);
    const uint8_t* p = bytes_->data() + dataAt_ + static_cast<size_t>(position_) * frameBytes;
    const int64_t samples = n * format_.channels;
    for (int64_t i = 0; i < samples; ++i, p += bytesPerSample_) out[i] = sample(p);
    position_ += n;
    return n;
  }

  void setLoop(int64_t start, int64_t end) {
    format_.loopStart = start;
    format_.loopEnd = end;
  }

  bool seek(int64_t frame) override {
    if (frame < 0 || frame > format_.frames) return false;
    position_ = frame;
    return true;
  }

 private:
  float sample(const uint8_t* p) const {
    if (kind_ == SampleKind::Float) {
      if (bytesPerSample_ == 4) {
        float f;
        std::memcpy(&f, p, 4);
        return f;
      }
      double d;
      std::memcpy(&d, p, 8);
      return static_cast<float>(d);
    }
    switch (bytesPerSample_) {
      case 1: return (static_cast<int>(p[0]) - 128) / 128.0f;
      case 2: return static_cast<int16_t>(le16(p)) / 32768.0f;
      case 3: {
        const int32_t v = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) >> 8;
        return static_cast<float>(v / 8388608.0);
      }
      default: return static_cast<float>(static_cast<int32_t>(le32(p)) / 2147483648.0);
    }
  }

  SoundBytes bytes_;
  size_t dataAt_;
  int bytesPerSample_;
  SampleKind kind_;
  int64_t position_ = 0;
};

// The first loop of a sampler chunk: its start and its last sample, which
// still plays, so the wrap comes one frame after it. Loops that end before
// they start are not loops.
void readSamplerLoop(const uint8_t* body, size_t size, SoundFormat& format) {
  if (size < 36 + 24 || le32(body + 28) == 0) return;
  const uint8_t* loop = body + 36;
  const int64_t start = le32(loop + 8);
  const int64_t last = le32(loop + 12);
  if (last < start) return;
  format.loopStart = start;
  format.loopEnd = last + 1;
}

}  // namespace

std::unique_ptr<SoundDecoder> openWavDecoder(const SoundBytes& bytes) {
  const std::vector<uint8_t>& b = *bytes;
  if (b.size() < 12) return nullptr;
  int channels = 0, rate = 0, bits = 0, tag = 0, blockAlign = 0;
  bool haveFormat = false;
  size_t dataAt = 0, dataLength = 0;
  bool haveData = false;
  SoundFormat loop;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const uint32_t length = le32(&b[at + 4]);
    const size_t body = at + 8;
    const size_t available = b.size() - body;
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && length >= 16 && available >= 16 && !haveData) {
      tag = le16(&b[body]);
      channels = le16(&b[body + 2]);
      rate = static_cast<int>(std::min<uint32_t>(le32(&b[body + 4]), INT32_MAX));
      blockAlign = le16(&b[body + 12]);
      bits = le16(&b[body + 14]);
      // The extensible header names the real format in its sub-format.
      if (tag == 0xFFFE && length >= 26 && available >= 26) tag = le16(&b[body + 24]);
      haveFormat = true;
    } else if (std::memcmp(&b[at], "data", 4) == 0 && !haveData) {
      // A format after the data is no format for it.
      if (!haveFormat) return nullptr;
      dataAt = body;
      dataLength = std::min<size_t>(length, available);
      haveData = true;
    } else if (std::memcmp(&b[at], "smpl", 4) == 0) {
      readSamplerLoop(&b[body], std::min<size_t>(length, available), loop);
    }
    // Chunks are padded to an even length.
    const uint64_t next = uint64_t{body} + length + (length & 1);
    if (next > b.size()) break;
    at = static_cast<size_t>(next);
  }
  if (!haveData) return nullptr;
  if (channels < 1 || channels > kMaxSoundChannels || rate < 1 || rate > kMaxSoundRate) return nullptr;
  SampleKind kind;
  if (tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) kind = SampleKind::Integer;
  else if (tag == 3 && (bits == 32 || bits == 64)) kind = SampleKind::Float;
  else return nullptr;
  const int bytesPerSample = bits / 8;
  if (blockAlign != bytesPerSample * channels) return nullptr;
  const int64_t frames = static_cast<int64_t>(dataLength) / blockAlign;
  auto decoder = std::make_unique<WavDecoder>(bytes, dataAt, frames, channels, rate, bytesPerSample, kind);
  // A loop reaching past the samples wraps at their end.
  if (loop.loopStart >= 0 && loop.loopStart < frames) decoder->setLoop(loop.loopStart, std::min(loop.loopEnd, frames));
  return decoder;
}
