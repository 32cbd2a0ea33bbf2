#pragma once
// Program-wide settings that many subsystems read.

#include <array>
#include <cstdint>
#include <string>

// The game folder, absolute, UTF-8, with "/" separators and a trailing "/".
// Every path that reaches the disk is built from it; the working folder is
// never changed.
extern std::string exeFolder;
// The folder the game's data is read from.
extern std::string dataPath;

// Locale names whose text after the "." names the code page of non-UTF-8
// game text; `codePageIndex` (from "Game.dat") picks the game's entry.
extern std::array<std::string, 10> localeNames;
extern int32_t codePageIndex;

// The locale name of the game's code page: entry `codePageIndex`, or the
// empty name (the default code page) when the index has no entry.
const std::string& gameLocaleName();
