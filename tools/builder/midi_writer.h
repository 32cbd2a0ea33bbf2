#pragma once
// Standard MIDI files for made games and tests, written byte by byte.

#include <cstdint>
#include <vector>

// One event of a track at an absolute tick: a channel message, or a meta
// event (0xFF, type, length, data) as its bytes.
struct MidiTrackEvent {
  uint32_t tick = 0;
  std::vector<uint8_t> bytes;
};
using MidiTrack = std::vector<MidiTrackEvent>;

MidiTrackEvent midiTempo(uint32_t tick, uint32_t usPerBeat);
MidiTrackEvent midiProgram(uint32_t tick, int channel, int program);
MidiTrackEvent midiController(uint32_t tick, int channel, int controller, int value);
// A note on at `tick` and its note off `length` ticks later.
void addMidiNote(MidiTrack& track, uint32_t tick, uint32_t length, int channel, int key, int velocity = 100);

// Events of each track are sorted by tick (stable) and closed with the end
// of track `endTick` (or at the last event when later).
std::vector<uint8_t> buildMidiFile(int format, int ticksPerBeat, std::vector<MidiTrack> tracks, uint32_t endTick = 0);
