/*
 * Turns a loaded sound into stereo frames added to the mix bus at the mix rate. createVoice
 * allocates the buffers, any decoder and the resampler on the main thread. render pulls source
 * frames through pull and readSource, reading either held PCM or a decoder, and resamples them
 * when the voice's frequency differs from the mix rate. It then applies a ramped gain and adds the
 * result into the bus. Once the source and the resampler's input are both exhausted, render stops
 * the voice and publishes the play's serial, while publish reports the heard position through the
 * shared status.
 */
#include "platform/sound_voice.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kDecodeChunkFrames = 1024;
constexpr int kResamplerQuality = 2;
// Level changes glide over this many milliseconds: a fade moves its level
// once a game frame, and a step that size would click.
constexpr int kRampMs = 4;

// Interleaved frames of any channel count into stereo: mono to both sides,
// channels past the second dropped.
void toStereo(const float* in, int channels, int frames, float* out) {
  if (channels == 2) {
    std::memcpy(out, in, sizeof(float) * 2 * static_cast<size_t>(frames));
  } else if (channels == 1) {
    for (int i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = in[i];
  } else {
    for (int i = 0; i < frames; ++i) {
      out[2 * i] = in[i * channels];
      out[2 * i + 1] = in[i * channels + 1];
    }
  }
}

}  // namespace

MixResampler makeMixResampler(int inRate, int mixRate) {
  int error = 0;
  MixResampler r(speex_resampler_init(2, static_cast<spx_uint32_t>(inRate), static_cast<spx_uint32_t>(mixRate),
                                      kResamplerQuality, &error));
  if (!r) return r;
  // Setting each doubled input rate, up to kMaxFrequencyRatio times the mix rate, has the
  // resampler size its filter for the largest ratio now, on the main thread, before settling on
  // the real rate.
  for (int ratio = 2; ratio <= kMaxFrequencyRatio; ratio *= 2)
    speex_resampler_set_rate(r.get(), static_cast<spx_uint32_t>(mixRate * ratio), static_cast<spx_uint32_t>(mixRate));
  speex_resampler_set_rate(r.get(), static_cast<spx_uint32_t>(inRate), static_cast<spx_uint32_t>(mixRate));
  // Shortening the filter keeps old input as pending samples: none here.
  speex_resampler_reset_mem(r.get());
  return r;
}

Voice* createVoice(std::shared_ptr<const SoundData> data, std::shared_ptr<VoiceStatus> status) {
  auto voice = std::make_unique<Voice>();
  // At least one channel, so the decode buffer has room even when the format reports none.
  const int channels = std::max(1, data->format.channels);
  if (data->streamed) {
    voice->decoder = openSoundDecoder(data->bytes);
    // Only streamed sounds get a decoder and a chunk buffer, sized for the source's own channel
    // count.
    voice->decoded.resize(static_cast<size_t>(kDecodeChunkFrames) * static_cast<size_t>(channels));
  }
  voice->input.resize(static_cast<size_t>(kResamplerInputFrames) * 2);
  voice->output.resize(static_cast<size_t>(kVoiceBlockFrames) * 2);
  voice->frequency = data->format.sampleRate;
  const int rate = mixerRate();
  // Tuned from the sound's rate to the current mix rate. tunedIn and tunedOut record this pair so
  // applyFrequency retunes only when it changes.
  voice->resampler = makeMixResampler(voice->frequency, rate);
  voice->tunedIn = voice->frequency;
  voice->tunedOut = rate;
  voice->data = std::move(data);
  voice->status = std::move(status);
  return voice.release();
}

int64_t Voice::regionEnd() const {
  // A negative length has no end but the data itself. A loop end counts only while looping, when
  // it is set and lies inside the sound. For example, with 1000 frames and loopEnd 800 the region
  // ends at 800 while looping, and at 1000 otherwise.
  int64_t end = data->format.frames < 0 ? INT64_MAX : data->format.frames;
  if (looping && loopEnd > 0 && loopEnd < end) end = loopEnd;
  return end;
}

int Voice::readSource(float* out, int64_t from, int frames) {
  const int channels = data->format.channels;
  if (!data->streamed) {
    // Past the end this yields 0, which pull reads as the data running out.
    const int n = static_cast<int>(std::clamp<int64_t>(data->frames() - from, 0, frames));
    if (n > 0) toStereo(data->pcm.data() + from * channels, channels, n, out);
    return n;
  }
  if (!decoder) return 0;
  // Contiguous reads skip seeking. A jump, such as a loop wrap or a moveTo, seeks, and a failed
  // seek reads as the data ending.
  if (decoderAt != from) {
    if (!decoder->seek(from)) return 0;
    decoderAt = from;
  }
  int done = 0;
  while (done < frames) {
    // Decodes in chunks because the decode buffer holds only kDecodeChunkFrames frames of the
    // source's channels.
    const int want = std::min(frames - done, kDecodeChunkFrames);
    const int got = static_cast<int>(decoder->read(decoded.data(), want));
    if (got <= 0) break;
    toStereo(decoded.data(), channels, got, out + done * 2);
    done += got;
    decoderAt += got;
  }
  return done;
}

int Voice::pull(float* out, int frames) {
  int got = 0;
  int emptyWraps = 0;
  while (got < frames) {
    const int64_t end = regionEnd();
    if (position >= end) {
      // Two wraps in a row that yield nothing: the loop holds no frames.
      if (!looping || ++emptyWraps > 2) {
        sourceDone = true;
        break;
      }
      // Wraps to the loop start, or to 0 when the loop start lies at or past the end. For example,
      // with 1000 frames and loopStart 200, position 1000 jumps to 200.
      position = loopStart < end ? loopStart : 0;
      continue;
    }
    const int want = static_cast<int>(std::min<int64_t>(frames - got, end - position));
    const int n = readSource(out + got * 2, position, want);
    if (n == 0) {
      // The data ends before its stated length: loop or stop there.
      if (!looping || ++emptyWraps > 2) {
        sourceDone = true;
        break;
      }
      // Jumps back to loopStart only if it lies before where the data gave out, and to 0
      // otherwise.
      position = loopStart < position ? loopStart : 0;
      continue;
    }
    emptyWraps = 0;
    position += n;
    got += n;
  }
  return got;
}

void Voice::moveTo(int64_t frame) {
  // Negative frames clamp to 0. The buffered input and the resampler's memory hold frames from the
  // old place, so both are dropped, and the end flag is cleared so playback can resume.
  position = std::max<int64_t>(0, frame);
  inputFrames = 0;
  sourceDone = false;
  if (resampler) speex_resampler_reset_mem(resampler.get());
}

void Voice::setGain(float gain, int rate) {
  targetGain = gain;
  // A stopped voice takes the new level at once, while a playing one glides over kRampMs. At 48000
  // Hz that is 192 frames, so a move from 0 to 1 steps by 1/192 per frame.
  if (!playing) {
    this->gain = gain;
    rampLeft = 0;
    return;
  }
  rampLeft = std::max(1, rate * kRampMs / 1000);
  gainStep = (targetGain - this->gain) / static_cast<float>(rampLeft);
}

void Voice::applyFrequency(int rate) {
  // At equal rates render bypasses the resampler, so it is left as it is; tunedIn and tunedOut
  // catch the difference once the rates part.
  if (!resampler || frequency == rate) return;
  if (tunedIn != frequency || tunedOut != rate) {
    speex_resampler_set_rate(resampler.get(), static_cast<spx_uint32_t>(frequency), static_cast<spx_uint32_t>(rate));
    tunedIn = frequency;
    tunedOut = rate;
  }
}

void Voice::render(float* bus, int frames, int rate) {
  if (!playing) return;
  float* out = output.data();
  int produced = 0;
  // Equal rates copy frames straight through. Otherwise the callback stops pulling once the source
  // is done, letting the resampler drain what it still holds.
  if (frequency == rate || !resampler) {
    produced = pull(out, frames);
  } else {
    produced = resampleFrames(
        resampler.get(), input, inputFrames,
        [this](float* to, int most) { return sourceDone ? 0 : pull(to, most); }, out, frames);
  }

  int i = 0;
  // The ramp advances only over produced frames, so a short block carries the rest of the ramp
  // into the next one.
  for (; i < produced && rampLeft > 0; ++i, --rampLeft) {
    gain += gainStep;
    bus[2 * i] += out[2 * i] * gain;
    bus[2 * i + 1] += out[2 * i + 1] * gain;
  }
  // Snapping to the target once the ramp ends drops the rounding error that summing the steps
  // leaves.
  if (rampLeft == 0) gain = targetGain;
  const float g = gain;
  // At zero gain the frames were still pulled, so a silent voice keeps its place.
  if (g != 0.0f)
    for (; i < produced; ++i) {
      bus[2 * i] += out[2 * i] * g;
      bus[2 * i + 1] += out[2 * i + 1] * g;
    }

  // The play ends only when the block came up short, the source is done and the resampler holds no
  // input, so the tail is heard. endedPlay carries this play's serial so the main thread can tell
  // which play ended.
  if (produced < frames && sourceDone && inputFrames == 0) {
    playing = false;
    status->endedPlay.store(playSerial, std::memory_order_release);
  }
}

void Voice::publish() {
  // Frames in the resampler's input were read from the source but not heard yet, so they are
  // subtracted. For example, position 5000 with 120 waiting reports 4880; the result is floored at
  // 0 after a wrap.
  status->position.store(std::max<int64_t>(0, position - inputFrames), std::memory_order_relaxed);
}
