#pragma once
// Program-wide settings that many subsystems read.

#include <array>
#include <cstdint>
#include <string>

// The game folder, absolute, UTF-8, with "/" separators and a trailing "/".
// Every path that reaches the disk is built from it; the working folder is
// never changed.
extern std::string exeFolder;
// The folder the game's data is read from: exeFolder + dataFolderName.
extern std::string dataPath;
// The data folder's name inside the game folder, "Data/" unless the command
// line names another.
extern std::string dataFolderName;
// The extension of the game's archives, with its dot.
extern std::string archiveExtension;
// The command line as the program received it; a restart hands it on.
extern std::string commandLine;
// Set when the game runs from the editor's test play: warnings meant for the
// game's author are shown only then.
extern uint8_t testPlay;

// Locale names whose text after the "." names the code page of non-UTF-8
// game text; `codePageIndex` (from "Game.dat") picks the game's entry.
extern std::array<std::string, 10> localeNames;
extern int32_t codePageIndex;

// The locale name of the game's code page: entry `codePageIndex`, or the
// empty name (the default code page) when the index has no entry.
const std::string& gameLocaleName();
