#pragma once
// Tests on picture source names.

#include <string>

// ASCII letters a to z made upper case, every other byte kept: how names
// compare where letter case does not count.
std::string upperAscii(std::string text);

// At least 4 bytes, a full stop fourth from the end, then AVI, MP4, MPG or
// OGV in any letter case.
bool isMovieFileName(const std::string& name);

// A movie loops when its full path holds "_loop." or "_LOOP." (only these
// two spellings).
bool isLoopingMovieName(const std::string& fullPath);

// True when a file name from a script or save file names something inside
// the data folder, links followed; anything else is treated as missing.
bool staysInDataFolder(const std::string& name);
