#pragma once
// Sound files made by the tests themselves: WAV written byte by byte, Ogg
// Vorbis and Ogg Opus through the reference encoders.

#include <opus/opusenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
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

using Tags = std::vector<std::pair<std::string, std::string>>;

inline std::vector<uint8_t> encodeVorbis(const std::vector<float>& samples, int channels, int rate,
                                         const Tags& tags = {}) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, channels, rate, 0.6f);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  for (const auto& [key, value] : tags) vorbis_comment_add_tag(&vc, key.c_str(), value.c_str());
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  auto emit = [&] { out.insert(out.end(), page.header, page.header + page.header_len);
                    out.insert(out.end(), page.body, page.body + page.body_len); };
  while (ogg_stream_flush(&os, &page)) emit();
  const int frames = static_cast<int>(samples.size()) / channels;
  for (int at = 0;; at += 1024) {
    // The last call writes nothing: that marks the end of the stream.
    const int n = std::max(0, std::min(1024, frames - at));
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, n);
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buffer[c][i] = samples[static_cast<size_t>((at + i) * channels + c)];
    }
    vorbis_analysis_wrote(&vd, n);
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) emit();
      }
    }
    if (n <= 0) break;
  }
  while (ogg_stream_flush(&os, &page)) emit();
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

inline int collect(void* user, const unsigned char* data, opus_int32 length) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  out->insert(out->end(), data, data + length);
  return 0;
}
inline int closeNothing(void*) { return 0; }

// Opus at 48 kHz.
inline std::vector<uint8_t> encodeOpus(const std::vector<float>& samples, int channels, const Tags& tags = {}) {
  std::vector<uint8_t> out;
  OggOpusComments* comments = ope_comments_create();
  for (const auto& [key, value] : tags) ope_comments_add(comments, key.c_str(), value.c_str());
  OpusEncCallbacks callbacks{collect, closeNothing};
  int error = 0;
  OggOpusEnc* encoder = ope_encoder_create_callbacks(&callbacks, &out, comments, 48000, channels, 0, &error);
  if (encoder) {
    ope_encoder_write_float(encoder, samples.data(), static_cast<int>(samples.size()) / channels);
    ope_encoder_drain(encoder);
    ope_encoder_destroy(encoder);
  }
  ope_comments_destroy(comments);
  return out;
}

}  // namespace soundfix
