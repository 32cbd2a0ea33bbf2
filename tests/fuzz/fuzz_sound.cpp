#include <algorithm>
#include <memory>

#include "fuzz_ogg_pages.h"
#include "fuzz_targets.h"
#include "platform/sound_decoder.h"

namespace {

// Enough frames to reach past the first pages of a stream, few enough that
// a file claiming hours of sound costs a few milliseconds.
constexpr int64_t kSoundChunkFrames = 1024;
constexpr int64_t kSoundFramesPerPass = 16 * 1024;

void readSoundPass(SoundDecoder& decoder, std::vector<float>& buffer) {
  for (int64_t done = 0; done < kSoundFramesPerPass;) {
    const int64_t got = decoder.read(buffer.data(), kSoundChunkFrames);
    if (got <= 0) break;
    done += got;
  }
}

}  // namespace

bool fuzzSound(const uint8_t* data, size_t size) {
  auto input = std::make_shared<std::vector<uint8_t>>(data, data + size);
  setOggPageChecksums(*input);
  const SoundBytes bytes = std::move(input);
  std::unique_ptr<SoundDecoder> decoder = openSoundDecoder(bytes);
  if (!decoder) return false;
  const SoundFormat format = decoder->format();
  std::vector<float> buffer(static_cast<size_t>(kSoundChunkFrames * std::max(format.channels, 1)));
  readSoundPass(*decoder, buffer);
  // As a looping voice does: back to the loop start, and a jump into the
  // middle as a seek from the game makes.
  if (decoder->seek(std::max<int64_t>(format.loopStart, 0))) decoder->read(buffer.data(), kSoundChunkFrames);
  if (format.frames > 0 && decoder->seek(format.frames / 2)) decoder->read(buffer.data(), kSoundChunkFrames);
  if (format.frames > 0 && decoder->seek(format.frames)) decoder->read(buffer.data(), kSoundChunkFrames);
  return true;
}
