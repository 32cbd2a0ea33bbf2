#pragma once
// Opening the MIDI player when a game plays MIDI.

// Opens the synthesizer with the sound font found for it, the font read
// aside so that start-up does not wait for it. When that fails
// the player shows one message (standard error when headless), logs the
// reason and returns false: the game then runs without MIDI.
bool startMidiPlayer();
