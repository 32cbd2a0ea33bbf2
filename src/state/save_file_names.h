#pragma once
// Names of save files and the renames of save files that cannot be used.
//
// A save file is named by a prefix from the game (default "Save/SaveData")
// and a slot: slot 0 names the file that is the prefix alone, any other slot
// appends the slot with at least two digits and ".sav". Every full path is
// the game folder followed by that name, and every operation on a save file
// builds its path here, so a prefix that would leave the game folder is
// refused in one place.

#include <cstdint>
#include <string>

inline constexpr char kDefaultSavePrefix[] = "Save/SaveData";

// The name below the game folder: "%s%.2i.sav" of prefix and slot, or the
// prefix itself for slot 0.
std::string saveFileName(const std::string& prefix, int32_t slot);

// exeFolder + saveFileName into `path`. False, with `path` empty, when the
// name would not stay inside the game folder.
bool saveFilePath(const std::string& prefix, int32_t slot, std::string& path);

// Moves an unusable save out of the way by appending `suffix` (".broken",
// ".anotherGame") to its name; when that name is taken, one more "x" is
// appended and the rename tried again, a bounded number of times. An
// existing file is never replaced. Returns the new path, or "" when the
// file was left where it is.
std::string renameUnusableSaveFile(const std::string& path, const std::string& suffix);
