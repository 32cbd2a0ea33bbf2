#pragma once
// One voice of the mixer: where it stands in its sound, its loop, its
// playback frequency and its level. Touched only by whoever mixes (see
// sound_mixer.h); every buffer it needs is allocated when it is made.

#include <speex/speex_resampler.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/sound_mixer.h"

// The most frames one render call produces.
inline constexpr int kVoiceBlockFrames = 256;
// The highest playback frequency, in mix rates.
inline constexpr int kMaxFrequencyRatio = 16;

struct ResamplerDeleter {
  void operator()(SpeexResamplerState* s) const { speex_resampler_destroy(s); }
};
using MixResampler = std::unique_ptr<SpeexResamplerState, ResamplerDeleter>;

// Stereo frames a resampling source keeps waiting for its resampler.
inline constexpr int kResamplerInputFrames = 1024;

// A stereo resampler from `inRate` to `mixRate` (null when it cannot be
// made). It grows its tables for the ratios it meets; meeting the largest
// ones here, where allocating is fine, lets every later change of rate up
// to kMaxFrequencyRatio be made while mixing without allocating.
MixResampler makeMixResampler(int inRate, int mixRate);

// Resamples into `out` until `frames` stereo frames are made or `fill`
// (float* to, int most) -> frames adds no more input. `input` holds
// kResamplerInputFrames frames, `inputFrames` of them waiting. Returns the
// frames made.
template <class Fill>
int resampleFrames(SpeexResamplerState* resampler, std::vector<float>& input, int& inputFrames, Fill&& fill,
                   float* out, int frames) {
  int produced = 0;
  while (produced < frames) {
    if (inputFrames < kResamplerInputFrames)
      inputFrames += fill(input.data() + inputFrames * 2, kResamplerInputFrames - inputFrames);
    if (inputFrames == 0) break;
    spx_uint32_t inLength = static_cast<spx_uint32_t>(inputFrames);
    spx_uint32_t outLength = static_cast<spx_uint32_t>(frames - produced);
    speex_resampler_process_interleaved_float(resampler, input.data(), &inLength, out + produced * 2, &outLength);
    inputFrames -= static_cast<int>(inLength);
    std::memmove(input.data(), input.data() + inLength * 2, sizeof(float) * 2 * static_cast<size_t>(inputFrames));
    produced += static_cast<int>(outLength);
    if (inLength == 0 && outLength == 0) break;
  }
  return produced;
}

struct Voice {
  std::shared_ptr<const SoundData> data;
  std::shared_ptr<VoiceStatus> status;
  std::unique_ptr<SoundDecoder> decoder;  // sounds decoded while playing
  int64_t decoderAt = 0;
  std::vector<float> decoded;  // one chunk of the decoder's frames

  MixResampler resampler;
  std::vector<float> input;  // stereo frames waiting for the resampler
  int inputFrames = 0;
  std::vector<float> output;  // one block of stereo frames

  int64_t position = 0;  // next source frame to read
  int64_t loopStart = 0;
  int64_t loopEnd = 0;  // 0: the end of the sound
  bool looping = false;
  bool playing = false;
  bool sourceDone = false;
  uint32_t playSerial = 0;
  int frequency = 0;  // Hz; the sound's own rate unless changed
  int tunedIn = 0, tunedOut = 0;

  float gain = 1.0f, targetGain = 1.0f, gainStep = 0.0f;
  int rampLeft = 0;
  size_t slot = 0;  // place in the mixer's list

  // Adds `frames` (at most kVoiceBlockFrames) stereo frames at `rate` into
  // `bus`.
  void render(float* bus, int frames, int rate);
  // Moves to a source frame, dropping what the resampler held.
  void moveTo(int64_t frame);
  void setGain(float gain, int rate);
  void publish();
  void applyFrequency(int rate);

 private:
  int pull(float* out, int frames);
  int readSource(float* out, int64_t from, int frames);
  int64_t regionEnd() const;
};
