// The mixer's cost: 32 looping voices, 8 of them at another playback
// frequency (resampled), mixed to 48 kHz stereo. Reported as the share of
// one core that one second of audio takes; the goal is under 2 %.

#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/sound.h"
#include "thread_clock.h"

namespace {

void put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Two seconds of a stereo chord, 16-bit.
std::vector<uint8_t> chordWav(int rate) {
  const int frames = rate * 2;
  std::vector<uint8_t> b;
  const char* riff = "RIFF";
  b.insert(b.end(), riff, riff + 4);
  put(b, static_cast<uint32_t>(36 + frames * 4), 4);
  for (const char* t : {"WAVE", "fmt "}) b.insert(b.end(), t, t + 4);
  put(b, 16, 4);
  put(b, 1, 2);
  put(b, 2, 2);
  put(b, static_cast<uint32_t>(rate), 4);
  put(b, static_cast<uint32_t>(rate * 4), 4);
  put(b, 4, 2);
  put(b, 16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(b, static_cast<uint32_t>(frames * 4), 4);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const auto v = static_cast<int16_t>(3000 * (std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277 * t)));
    put(b, static_cast<uint16_t>(v), 2);
    put(b, static_cast<uint16_t>(v), 2);
  }
  return b;
}

void mixVoices(benchmark::State& state, int storageType) {
  kitDeleteAllSounds();
  if (kitSetSoundMixRate(48000) != 0) {
    state.SkipWithError("the audio device is open");
    return;
  }
  kitSetSoundStorageType(storageType);
  const std::vector<uint8_t> wav = chordWav(48000);
  const int frequencies[] = {44100, 52000, 36000, 60000, 47000, 49000, 24000, 96000};
  for (int i = 0; i < 32; ++i) {
    const int32_t h = kitLoadSoundFromMemory(wav.data(), wav.size());
    if (i < 8) kitSetSoundFrequency(frequencies[i], h);
    kitSetSoundVolume(40, h);
    kitSetSoundLoopPointSamples(1000, h);
    kitPlaySound(h, 3, 1);
  }
  std::vector<float> out(48000 * 2);
  // Processor time of this thread, so other work on the machine does not
  // count.
  double seconds = 0;
  for (auto _ : state) {
    const double start = threadSeconds();
    kitMixSound(out.data(), 48000);
    benchmark::DoNotOptimize(out.data());
    seconds += threadSeconds() - start;
  }
  // Each iteration is one second of audio: its time is the core's share.
  state.counters["core_share_percent"] = seconds / static_cast<double>(state.iterations()) * 100.0;
  kitDeleteAllSounds();
  kitSetSoundStorageType(0);
}

void BM_Mix32VoicesDecoded(benchmark::State& state) { mixVoices(state, 0); }
void BM_Mix32VoicesStreamed(benchmark::State& state) { mixVoices(state, 2); }

BENCHMARK(BM_Mix32VoicesDecoded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix32VoicesStreamed)->Unit(benchmark::kMillisecond);

}  // namespace
