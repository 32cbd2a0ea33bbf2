#pragma once
// The "SoundFont" line of "Game.ini": the General MIDI sound font the player
// would rather use for MIDI music. Unlike the other keys it holds a file
// name, so it is read from the text as written: blanks inside the name
// stay, and a line may end in CR LF or LF alone.

#include <string>

// The value of the first line whose key is "SoundFont", blanks around the
// key, the "=" and the value dropped; "" when there is none.
std::string readGameIniSoundFont(const std::string& text);
// The line that keeps `value` in the written file ("" for no value). A CR,
// LF or zero byte in the value is dropped, so it stays one line.
std::string gameIniSoundFontLine(const std::string& value);
