#pragma once
// Program-wide settings that many subsystems read.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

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
// The program's arguments (the program's name left out) exactly as it
// received them, neither cut nor joined; a restart hands them on unchanged.
extern std::vector<std::string> commandLine;
// Set when the game runs from the editor's test play: warnings meant for the
// game's author are shown only then.
extern uint8_t testPlay;

// Locale names whose text after the "." names the code page of non-UTF-8
// game text; `codePageIndex` (from "Game.dat") picks the game's entry. The
// download worker converts its texts with them too: the table never changes
// and the index is atomic.
extern const std::array<std::string, 10> localeNames;
extern std::atomic<int32_t> codePageIndex;

// The locale name of the game's code page: entry `codePageIndex`, or the
// empty name (the default code page) when the index has no entry.
const std::string& gameLocaleName();

// Picture numbers and storage-location codes whose changes the debug log
// shows (set by the debug commands).
extern std::set<int32_t> watchedPictures;
extern std::set<int32_t> watchedLocations;
// Common-event number by name, rebuilt by every title/reset pass.
extern std::map<std::string, int32_t> commonEventIndexByName;
// ".common" files inserted by scripts, with the index they were inserted at;
// the title/reset pass empties it.
extern std::map<std::string, int32_t> importedCommonFiles;
// The debug window's text, in the game's code page (gameLocaleName()), CR LF
// line ends. Grows for the whole run; opening the debug window clears it.
extern std::string debugLog;

// The process's instance handle, kept for the kit's window calls.
extern uintptr_t appInstance;
