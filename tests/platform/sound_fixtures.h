#pragma once
// Sound made by the tests themselves: WAV of any sample format written byte
// by byte, and the samples to put in it. Ogg files come from the builder.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace soundfix {

// The rate the tests mix and synthesise sound at.
inline constexpr int kMixRate = 48000;

inline void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
inline void putText(std::vector<uint8_t>& b, const char* t) { b.insert(b.end(), t, t + std::strlen(t)); }

// A WAV of interleaved samples in -1..1: tag 1 integer PCM of 8, 16, 24 or
// 32 bits, tag 3 float of 32 bits. Extra chunks can go before "data".
inline std::vector<uint8_t> makeWav(const std::vector<float>& samples, int channels, int rate, int bits = 16,
                                    int tag = 1, const std::vector<uint8_t>& extraChunk = {}) {
  std::vector<uint8_t> data;
  for (float s : samples) {
    if (tag == 3) {
      uint32_t u;
      std::memcpy(&u, &s, 4);
      put32(data, u);
    } else if (bits == 8) {
      data.push_back(static_cast<uint8_t>(std::lround(s * 128.0f) + 128));
    } else if (bits == 16) {
      put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32768.0f))));
    } else if (bits == 24) {
      const int32_t v = static_cast<int32_t>(std::lround(s * 8388608.0));
      data.push_back(static_cast<uint8_t>(v));
      put16(data, static_cast<uint16_t>(v >> 8));
    } else {
      put32(data, static_cast<uint32_t>(static_cast<int32_t>(std::llround(s * 2147483648.0))));
    }
  }
  std::vector<uint8_t> b;
  putText(b, "RIFF");
  put32(b, static_cast<uint32_t>(4 + 24 + extraChunk.size() + 8 + data.size()));
  putText(b, "WAVE");
  putText(b, "fmt ");
  put32(b, 16);
  put16(b, static_cast<uint32_t>(tag));
  put16(b, static_cast<uint32_t>(channels));
  put32(b, static_cast<uint32_t>(rate));
  put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
  put16(b, static_cast<uint32_t>(channels * bits / 8));
  put16(b, static_cast<uint32_t>(bits));
  b.insert(b.end(), extraChunk.begin(), extraChunk.end());
  putText(b, "data");
  put32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Mono frames whose 16-bit value is the frame's number: every sample tells
// where it came from.
inline std::vector<float> countingSamples(int frames) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = static_cast<float>(i) / 32768.0f;
  return s;
}

inline std::vector<float> sine(int frames, int channels, double hz, int rate, float amplitude = 0.5f) {
  std::vector<float> s(static_cast<size_t>(frames) * static_cast<size_t>(channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[static_cast<size_t>(i * channels + c)] =
          amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / rate));
  return s;
}

}  // namespace soundfix
