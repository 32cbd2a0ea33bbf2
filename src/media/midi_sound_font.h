#pragma once
// Which General MIDI sound font the synthesizer loads, the first that
// applies of: one set by the program; one named by the environment variable
// "KOVA_SOUNDFONT"; one named by the "SoundFont" key of "Game.ini"; the
// system's default General MIDI font; the small font the set-up script
// installs.

#include <cstdint>
#include <string>

// Larger files are not taken from "Game.ini": the synthesizer holds a
// font's samples in memory, and a game's settings file should not be able
// to claim more than a large General MIDI font needs.
inline constexpr int64_t kMaxGameIniSoundFontBytes = int64_t{1} << 30;

// "" goes back to the search.
void setMidiSoundFont(const std::string& path);
// The first of the candidates that exists; the last candidate when none
// does, so the failure names what was looked for.
std::string findMidiSoundFont();
// The file a "Game.ini" value names, or "" with the reason in `why`: a
// relative name lies in the game folder (exeFolder) and may not leave it,
// an absolute one may be anywhere; either must be an existing ".sf2" or
// ".sf3" file of at most kMaxGameIniSoundFontBytes.
std::string gameIniSoundFontPath(const std::string& value, std::string& why);
