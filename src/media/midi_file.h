#pragma once
// Standard MIDI files (format 0 and 1) read from memory into one list of
// channel messages timed in microseconds at the file's own tempo, so that
// playing needs no parsing and no tempo map.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MidiEvent {
  int64_t timeUs = 0;
  uint8_t status = 0;  // 0x80 to 0xEF
  uint8_t data1 = 0;
  uint8_t data2 = 0;
};

struct MidiSong {
  std::vector<MidiEvent> events;  // in time order
  int64_t lengthUs = 0;           // the last track's end
  // The duration of one tick at the first tempo, for callers that measure
  // how exact a position is.
  int64_t firstTickUs = 0;
};

// The song in `bytes`; false with a short English reason in `error` when the
// file is no MIDI file, uses a format other than 0 or 1, or is damaged
// (truncated, or with a length or message that runs past its track).
bool parseMidiFile(const uint8_t* bytes, size_t size, MidiSong& song, std::string& error);
