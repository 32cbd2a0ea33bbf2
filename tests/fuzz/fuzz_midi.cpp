/*
 * Parses the input as a MIDI song; true on success.
 */
#include "fuzz_targets.h"
#include "media/midi_file.h"

bool fuzzMidi(const uint8_t* data, size_t size) {
  MidiSong song;
  std::string error;
  return parseMidiFile(data, size, song, error);
}
