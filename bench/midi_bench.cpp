// The MIDI synthesizer's cost: one minute of a song that keeps all 16
// channels busy, mixed to 48 kHz stereo. Reported as the share of one core
// that the minute takes; the goal is under 5 %.

#include <benchmark/benchmark.h>

#include <time.h>

#include <string>
#include <vector>

#include "builder/midi_writer.h"
#include "media/midi_player.h"
#include "media/midi_sound_font.h"
#include "platform/sound.h"

namespace {

constexpr int kRate = 48000;
constexpr int kSeconds = 60;

// 120 beats a minute, 480 ticks a beat: every channel plays an eighth note
// on each half beat, in its own instrument and register.
std::vector<uint8_t> busySong() {
  std::vector<MidiTrack> tracks = {{midiTempo(0, 500000)}};
  const uint32_t halfBeats = kSeconds * 4;
  for (int channel = 0; channel < 16; ++channel) {
    MidiTrack track = {midiProgram(0, channel, channel * 8)};
    for (uint32_t i = 0; i < halfBeats; ++i)
      addMidiNote(track, i * 240, 200, channel, channel == 9 ? 35 + static_cast<int>(i % 12) : 36 + channel * 4 + static_cast<int>(i % 5), 90);
    tracks.push_back(track);
  }
  return buildMidiFile(1, 480, tracks, halfBeats * 240);
}

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_MidiMinuteOf16Channels(benchmark::State& state) {
  if (kitSetSoundMixRate(kRate) != 0) {
    state.SkipWithError("the audio device is open");
    return;
  }
  std::string error;
  if (!openMidiPlayer(findMidiSoundFont(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::vector<uint8_t> song = busySong();
  const MidiPlayer& midi = getMidiPlayer();
  callMidi(midi.addListFromMemory, song.data(), static_cast<int32_t>(song.size()), 1, 1);
  std::vector<float> out(kRate * 2);
  double seconds = 0;
  for (auto _ : state) {
    callMidi(midi.play, 1, 1, 0, 0, 0);
    const double start = threadSeconds();
    for (int s = 0; s < kSeconds; ++s) {
      kitMixSound(out.data(), kRate);
      benchmark::DoNotOptimize(out.data());
    }
    seconds += threadSeconds() - start;
  }
  state.counters["core_share_percent"] = seconds / static_cast<double>(state.iterations()) / kSeconds * 100.0;
  closeMidiPlayer();
}

BENCHMARK(BM_MidiMinuteOf16Channels)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
