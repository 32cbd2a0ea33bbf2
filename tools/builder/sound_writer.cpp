/*
 * Writes sound files for made games and tests: 16-bit PCM WAV with optional extra chunks such as a
 * sampler loop chunk, Ogg Vorbis through libvorbis, and Ogg Opus through libopusenc. Each builder
 * takes interleaved float samples and returns the whole file as bytes. The Ogg builders return an
 * empty vector when their encoder cannot be set up.
 */
#include "builder/sound_writer.h"

#include <opus/opusenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

#include "builder/byte_writer.h"

namespace {

void tag(ByteWriter& out, const char* fourCc) {
  for (int i = 0; i < 4; ++i) out.u8(static_cast<uint8_t>(fourCc[i]));
}

void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// This is libopusenc's write callback: the user pointer is the output vector, and a return of 0
// reports success.
int collectOpusBytes(void* user, const unsigned char* data, opus_int32 length) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  out->insert(out->end(), data, data + length);
  return 0;
}

// There is nothing to close, since the bytes stay in the caller's vector.
int closeOpusOutput(void*) { return 0; }

}  // namespace

std::vector<uint8_t> buildSamplerChunk(uint32_t loopStart, uint32_t lastSample) {
  ByteWriter out;
  tag(out, "smpl");
  // Chunk size 60: 36 bytes of fixed fields including the loop count, plus 24 for the single loop.
  out.i32(36 + 24);
  // Maker, product, sample period, unity note, pitch fraction, SMPTE format
  // and offset: none of them matter to a player.
  out.zeros(7 * 4);
  out.i32(1);  // one loop
  out.i32(0);  // no sampler data
  out.i32(0);  // cue point
  out.i32(0);  // forward
  out.i32(static_cast<int32_t>(loopStart));
  // The loop end is the last sample played, counted inclusively.
  out.i32(static_cast<int32_t>(lastSample));
  out.i32(0);  // fraction
  out.i32(0);  // endless
  return out.take();
}

std::vector<uint8_t> buildWav(const std::vector<float>& samples, int channels, int rate,
                              const std::vector<uint8_t>& extraChunks) {
  // samples counts every channel's values, at two bytes each.
  const auto dataBytes = static_cast<int32_t>(samples.size() * 2);
  ByteWriter out;
  tag(out, "RIFF");
  // RIFF size: 4 for WAVE, 24 for the fmt chunk with its header, the extra chunks, 8 for the data
  // header, then the data; 1000 samples with no extras give 2036.
  out.i32(static_cast<int32_t>(4 + 24 + extraChunks.size() + 8) + dataBytes);
  tag(out, "WAVE");
  tag(out, "fmt ");
  out.i32(16);
  out.i16(1);  // integer PCM
  out.i16(static_cast<int16_t>(channels));
  out.i32(rate);
  out.i32(rate * channels * 2);
  out.i16(static_cast<int16_t>(channels * 2));
  out.i16(16);
  // extraChunks is copied as it stands between fmt and data, so it must already consist of whole
  // chunks.
  out.raw(extraChunks);
  tag(out, "data");
  out.i32(dataBytes);
  // Samples are clamped to -1..1 and scaled by 32767, so both ends map to plus or minus 32767.
  for (float s : samples) out.i16(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
  return out.take();
}

std::vector<uint8_t> buildOggVorbis(const std::vector<float>& samples, int channels, int rate, const SoundTags& tags) {
  std::vector<uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) {
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  for (const auto& [key, value] : tags) vorbis_comment_add_tag(&comment, key.c_str(), value.c_str());
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x50A2);
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &header, &comments, &codebooks);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  // The three header packets are flushed onto their own pages before any audio, since Vorbis audio
  // must start on a fresh page.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) appendPage(out, page);
  // Samples are interleaved, and this division drops any trailing partial frame.
  const int frames = static_cast<int>(samples.size()) / channels;
  for (int at = 0;; at += 1024) {
    // Writing no samples marks the end of the stream.
    const int n = std::clamp(frames - at, 0, 1024);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, n);
      // The interleaved input is split into libvorbis's separate buffer for each channel.
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buffer[c][i] = samples[static_cast<size_t>((at + i) * channels + c)];
    }
    vorbis_analysis_wrote(&dsp, n);
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) appendPage(out, page);
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&stream, &page)) appendPage(out, page);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::vector<uint8_t> buildOggOpus(const std::vector<float>& samples, int channels, const SoundTags& tags) {
  std::vector<uint8_t> out;
  OggOpusComments* comments = ope_comments_create();
  for (const auto& [key, value] : tags) ope_comments_add(comments, key.c_str(), value.c_str());
  OpusEncCallbacks callbacks{collectOpusBytes, closeOpusOutput};
  int error = 0;
  // The input rate is fixed at 48000 and mapping family 0 covers mono or stereo; the samples are
  // interleaved, and the count below is in frames.
  OggOpusEnc* encoder = ope_encoder_create_callbacks(&callbacks, &out, comments, 48000, channels, 0, &error);
  if (encoder) {
    ope_encoder_write_float(encoder, samples.data(), static_cast<int>(samples.size()) / channels);
    // Drain encodes whatever is still buffered and ends the stream before the encoder is freed.
    ope_encoder_drain(encoder);
    ope_encoder_destroy(encoder);
  }
  ope_comments_destroy(comments);
  return out;
}
