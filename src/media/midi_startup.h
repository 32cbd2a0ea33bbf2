#pragma once
// Opening the MIDI player when a game plays MIDI.

#include "media/midi_player.h"

// Opens the synthesizer with the sound font found for it, the font read
// aside so that start-up does not wait for it. When that fails
// the player shows one message (standard error when headless), logs the
// reason and returns false: the game then runs without MIDI. `when` says
// when the font is read.
bool startMidiPlayer(MidiFontLoad when = MidiFontLoad::Now);
