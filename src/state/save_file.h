#pragma once
// The save file: a scrambled, checksummed image of one SaveSnapshot.
//
//   bytes 0-19   header: three scramble seeds (0, 3, 9), the checksum (2),
//                0x55 at 6 when texts are UTF-8; the rest random filler
//   byte 20      marker 25, then the game title (int16 length) and the
//                int16 format version
//   sections     map, system, variables, player, pictures, database, replay
//   last byte    marker 25
//
// Bytes from 20 on are scrambled. Writing builds the whole file in memory
// and replaces the old file only once the new one is complete on disk.
// Reading takes the whole file, checks every part of it into a scratch
// snapshot, and only then touches the cache or the running game.

#include <cstdint>
#include <string>
#include <vector>

#include "state/save_snapshot.h"

// Builds the file image of `snapshot` (sets its heldSaveData). `seedTime`
// seeds the scrambling, as the current time does for writeSaveFile.
std::vector<uint8_t> buildSaveFileBytes(SaveSnapshot& snapshot, uint32_t seedTime);

// Writes the snapshot cached under `path` (made when missing). True when
// the file is complete on disk (or, with writes in the background, queued
// for it). On failure the previous file is untouched and the snapshot is
// kept as the slot's save the disk refused, reported with showErrors; one
// the cache's bound cannot keep is given up and always reported.
bool writeSaveFile(SaveManager& manager, bool showErrors, const std::string& path);

// What writeSaveFile asks for the room left on the disk that holds the
// save's folder (bytes, -1 when unknown), given that folder, or the nearest
// existing one above it. Tests replace it; null restores the platform's
// answer.
using SaveFreeDiskBytes = int64_t (*)(const std::string& path);
void setSaveFreeDiskBytes(SaveFreeDiskBytes source);

// The title block at the save buffer's position. Always true.
bool writeSaveTitle();
// Reads the title block: true when the file belongs to this game and its
// version can be read. Another game's save or a newer format is renamed
// (".anotherGame") and reported; a short block is false without a word.
bool checkSaveTitle(SaveManager& manager);

// probe (apply and replay false): read the file into its cached snapshot;
// load (apply): make it the running game; replay: cache it and start a
// replay of its record from a new game. False when the file is missing,
// foreign or damaged; a damaged file is renamed ".broken" and reported, and
// nothing of the running game changes.
bool loadSaveFile(SaveManager& manager, int32_t slot, bool apply, bool replay, const std::string& prefix);

// Reads the sections at the save buffer's position: into the snapshot's own
// parts (apply false), or into the running game after resetting it.
bool applyGameState(SaveSnapshot& snapshot, bool apply);

// True while a save file is being built or read: the save buffer is in use
// and must not be re-entered (flushDirtySaves waits for the next call).
bool saveFileBusy();

// What a load does to bring back the User and System Databases from the
// game's files. Tests replace it; null restores the default.
using SaveLoadDatabaseReload = void (*)();
void setSaveLoadDatabaseReload(SaveLoadDatabaseReload reload);
