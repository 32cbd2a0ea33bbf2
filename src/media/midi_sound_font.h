#pragma once
// Which General MIDI sound font the synthesizer loads: one named by the
// environment variable "KOVA_SOUNDFONT" or set by the program, else the
// system's default General MIDI font, else the small font the set-up script
// installs.

#include <string>

// "" goes back to the search.
void setMidiSoundFont(const std::string& path);
// The first of the candidates that exists; the last candidate when none
// does, so the failure names what was looked for.
std::string findMidiSoundFont();
