/*
 * Writes standard MIDI files byte by byte: a header chunk, then one track chunk per track. In each
 * track the events are sorted by absolute tick, turned into variable-length delta times and closed
 * by an end-of-track meta event. The helpers build single events at absolute ticks, each carrying
 * its full status byte, so running status is never used.
 */
#include "builder/midi_writer.h"

#include <algorithm>

namespace {

void putBig(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Splits the value into 7-bit groups, lowest first, then writes them highest first with the top
// bit set on all but the last; 200 becomes 0x81 0x48, and 0 becomes a single 0x00.
void putVarLength(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n > 1) out.push_back(groups[--n] | 0x80);
  out.push_back(groups[0]);
}

}  // namespace

MidiTrackEvent midiTempo(uint32_t tick, uint32_t usPerBeat) {
  return {tick,
          {0xFF, 0x51, 0x03, static_cast<uint8_t>(usPerBeat >> 16), static_cast<uint8_t>(usPerBeat >> 8),
           static_cast<uint8_t>(usPerBeat)}};
}

MidiTrackEvent midiProgram(uint32_t tick, int channel, int program) {
  return {tick, {static_cast<uint8_t>(0xC0 | (channel & 0x0F)), static_cast<uint8_t>(program & 0x7F)}};
}

MidiTrackEvent midiController(uint32_t tick, int channel, int controller, int value) {
  return {tick,
          {static_cast<uint8_t>(0xB0 | (channel & 0x0F)), static_cast<uint8_t>(controller & 0x7F),
           static_cast<uint8_t>(value & 0x7F)}};
}

void addMidiNote(MidiTrack& track, uint32_t tick, uint32_t length, int channel, int key, int velocity) {
  const auto ch = static_cast<uint8_t>(channel & 0x0F);
  track.push_back({tick, {static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)}});
  // With length 0 both events share a tick, and the stable sort in buildMidiFile keeps the note on
  // first because it was pushed first.
  track.push_back({tick + length, {static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(key), 0}});
}

std::vector<uint8_t> buildMidiFile(int format, int ticksPerBeat, std::vector<MidiTrack> tracks, uint32_t endTick) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  putBig(out, 6, 4);
  putBig(out, static_cast<uint32_t>(format), 2);
  putBig(out, static_cast<uint32_t>(tracks.size()), 2);
  putBig(out, static_cast<uint32_t>(ticksPerBeat), 2);
  for (MidiTrack& track : tracks) {
    std::stable_sort(track.begin(), track.end(), [](const auto& a, const auto& b) { return a.tick < b.tick; });
    std::vector<uint8_t> body;
    uint32_t at = 0;
    for (const MidiTrackEvent& e : track) {
      putVarLength(body, e.tick - at);
      at = e.tick;
      body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    // The end-of-track delta reaches endTick, or is 0 when the last event lies at or after it; a
    // last event at 480 with endTick 960 gives a delta of 480.
    putVarLength(body, std::max(at, endTick) - at);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    putBig(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}
