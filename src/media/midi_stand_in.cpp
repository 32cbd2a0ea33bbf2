/*
 * A player with no entry points: every MIDI call is skipped.
 */
#include "media/midi_stand_in.h"

MidiPlayer& getMidiPlayer() {
  static MidiPlayer player;
  return player;
}

void clearMidiList() { callMidi(getMidiPlayer().clearList); }

bool midiPlayerReady() { return false; }
