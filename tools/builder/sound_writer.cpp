#include "builder/sound_writer.h"

#include <algorithm>
#include <cmath>

#include "builder/byte_writer.h"

namespace {

void tag(ByteWriter& out, const char* fourCc) {
  for (int i = 0; i < 4; ++i) out.u8(static_cast<uint8_t>(fourCc[i]));
}

}  // namespace

std::vector<uint8_t> buildSamplerChunk(uint32_t loopStart, uint32_t lastSample) {
  ByteWriter out;
  tag(out, "smpl");
  out.i32(36 + 24);
  // Maker, product, sample period, unity note, pitch fraction, SMPTE format
  // and offset: none of them matter to a player.
  out.zeros(7 * 4);
  out.i32(1);  // one loop
  out.i32(0);  // no sampler data
  out.i32(0);  // cue point
  out.i32(0);  // forward
  out.i32(static_cast<int32_t>(loopStart));
  out.i32(static_cast<int32_t>(lastSample));
  out.i32(0);  // fraction
  out.i32(0);  // endless
  return out.take();
}

std::vector<uint8_t> buildWav(const std::vector<float>& samples, int channels, int rate,
                              const std::vector<uint8_t>& extraChunks) {
  const auto dataBytes = static_cast<int32_t>(samples.size() * 2);
  ByteWriter out;
  tag(out, "RIFF");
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
  out.raw(extraChunks);
  tag(out, "data");
  out.i32(dataBytes);
  for (float s : samples) out.i16(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
  return out.take();
}
