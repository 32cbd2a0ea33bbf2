// What MIDI music costs while it plays: a minute of a song, mixed to 48 kHz
// stereo the way the mixing thread mixes it, timed on the thread's own CPU
// clock. "core_share_percent" is the CPU time per second of music as a
// percent of one core; the goal is under 5 %. Each song runs three times
// and the smallest share is the one to quote (other work on the machine
// only ever adds to it); note the load average beside it.
//
//   kova_bench --benchmark_filter=Midi

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "builder/midi_writer.h"
#include "media/midi_player.h"
#include "media/midi_sound_font.h"
#include "platform/sound.h"
#include "thread_clock.h"

namespace {

constexpr int kRate = 48000;
constexpr int kSeconds = 60;
// 120 beats a minute, 480 ticks a beat.
constexpr uint32_t kBeat = 480;
constexpr uint32_t kBeats = kSeconds * 2;

// Reverb and chorus sends as songs usually set them.
void addEffectSends(MidiTrack& track, int channel) {
  track.push_back(midiController(0, channel, 91, 40));
  track.push_back(midiController(0, channel, 93, 30));
}

// The worst a game's song is likely to ask: every channel plays an eighth
// note on each half beat, in its own instrument and register, so release
// tails pile up on all 16 channels.
std::vector<uint8_t> busySong() {
  std::vector<MidiTrack> tracks = {{midiTempo(0, 500000)}};
  for (int channel = 0; channel < 16; ++channel) {
    MidiTrack track = {midiProgram(0, channel, channel * 8)};
    addEffectSends(track, channel);
    for (uint32_t i = 0; i < kBeats * 2; ++i)
      addMidiNote(track, i * kBeat / 2, 200, channel,
                  channel == 9 ? 35 + static_cast<int>(i % 12) : 36 + channel * 4 + static_cast<int>(i % 5), 90);
    tracks.push_back(track);
  }
  return buildMidiFile(1, kBeat, tracks, kBeats * kBeat);
}

// An ordinary piece of background music: a flute melody, piano chords,
// held strings, a bass line and a drum kit.
std::vector<uint8_t> typicalSong() {
  MidiTrack melody = {midiProgram(0, 0, 73)};
  MidiTrack piano = {midiProgram(0, 1, 0)};
  MidiTrack strings = {midiProgram(0, 2, 48)};
  MidiTrack bass = {midiProgram(0, 3, 33)};
  MidiTrack drums;
  for (int channel : {0, 1, 2}) addEffectSends(channel == 0 ? melody : channel == 1 ? piano : strings, channel);
  addEffectSends(drums, 9);
  const int roots[4] = {48, 45, 41, 43};  // C, A minor, F, G
  const int melodyFigure[8] = {0, 4, 7, 12, 11, 7, 4, 2};
  for (uint32_t bar = 0; bar < kBeats / 4; ++bar) {
    const uint32_t at = bar * 4 * kBeat;
    const int root = roots[bar % 4];
    const bool minor = bar % 4 == 1;
    const int third = root + (minor ? 3 : 4);
    for (int key : {root + 12, third + 12, root + 19}) addMidiNote(strings, at, 4 * kBeat - 20, 2, key, 70);
    for (uint32_t half = 0; half < 2; ++half)
      for (int key : {root + 12, third + 12, root + 19}) addMidiNote(piano, at + half * 2 * kBeat, 2 * kBeat - 60, 1, key, 80);
    for (uint32_t beat = 0; beat < 4; ++beat) {
      addMidiNote(bass, at + beat * kBeat, kBeat - 40, 3, root - 12 + (beat % 2 ? 7 : 0), 100);
      addMidiNote(drums, at + beat * kBeat, 120, 9, beat % 2 ? 38 : 36, 100);
    }
    for (uint32_t eighth = 0; eighth < 8; ++eighth) {
      addMidiNote(drums, at + eighth * kBeat / 2, 100, 9, 42, 70);
      addMidiNote(melody, at + eighth * kBeat / 2, kBeat / 2 - 30, 0, root + 24 + melodyFigure[(eighth + bar) % 8], 90);
    }
  }
  return buildMidiFile(1, kBeat, {{midiTempo(0, 500000)}, melody, piano, strings, bass, drums}, kBeats * kBeat);
}

void playOneMinute(benchmark::State& state, const std::vector<uint8_t>& song) {
  if (kitSetSoundMixRate(kRate) != 0) {
    state.SkipWithError("the audio device is open");
    return;
  }
  std::string error;
  if (!openMidiPlayer(findMidiSoundFont(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const MidiPlayer& midi = getMidiPlayer();
  callMidi(midi.addListFromMemory, song.data(), static_cast<int32_t>(song.size()), 1, 1);
  // Mixed a second at a time; the mixer still works in its own small
  // blocks, as the mixing thread does.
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

double smallest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

void BM_MidiMinuteOf16Channels(benchmark::State& state) { playOneMinute(state, busySong()); }
void BM_MidiMinuteOfATypicalSong(benchmark::State& state) { playOneMinute(state, typicalSong()); }

// One run is a minute of music; the smallest of three is the figure.
void oneMinuteThreeTimes(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", smallest);
  b->ReportAggregatesOnly(true);
}

BENCHMARK(BM_MidiMinuteOf16Channels)->Apply(oneMinuteThreeTimes);
BENCHMARK(BM_MidiMinuteOfATypicalSong)->Apply(oneMinuteThreeTimes);

}  // namespace
