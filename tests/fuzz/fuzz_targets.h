#pragma once
// The fuzz targets: one entry per reader of outside input, each given the
// bytes of one file. An entry answers whether the reader took the bytes as
// a valid file; the fuzzer ignores the answer (only crashes, sanitizer
// findings and runaway memory count), the replay test checks it for the
// seeds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using FuzzEntry = bool (*)(const uint8_t* data, size_t size);

struct FuzzTarget {
  std::string name;  // as the seed corpus and the findings folder name it
  FuzzEntry entry;
};

// "Game.dat".
bool fuzzGameDat(const uint8_t* data, size_t size);
// A database's ".dat" beside a valid ".project", and its ".project" in each
// layout: true when the ".dat" or a ".project" read.
bool fuzzDatabase(const uint8_t* data, size_t size);
// "CommonEvent.dat" and a ".common" import: true when either read.
bool fuzzCommonEvents(const uint8_t* data, size_t size);
bool fuzzMap(const uint8_t* data, size_t size);
// "TileSetData.dat".
bool fuzzTileSets(const uint8_t* data, size_t size);
// An archive image opened from memory, every member read to its end.
bool fuzzArchive(const uint8_t* data, size_t size);
// The key file beside the game, and the probe of an archive's header.
bool fuzzKeyFile(const uint8_t* data, size_t size);
// A save file read into a snapshot (the running game untouched).
bool fuzzSave(const uint8_t* data, size_t size);
// "Game.ini": always true, as every text gives settings.
bool fuzzGameIni(const uint8_t* data, size_t size);
// A database type as CSV text: true when it supplied a row.
bool fuzzCsv(const uint8_t* data, size_t size);
// PNG, JPEG, TIFF and BMP images.
bool fuzzImage(const uint8_t* data, size_t size);
// WAV, Ogg Vorbis and Ogg Opus sounds with their loop tags (Ogg page
// checksums set first, see fuzz_ogg_pages.h): a bounded stretch decoded,
// then the seeks of a looping voice.
bool fuzzSound(const uint8_t* data, size_t size);
// The loop text file beside a sound: true when it gave loop points.
bool fuzzLoopFile(const uint8_t* data, size_t size);
// Standard MIDI files.
bool fuzzMidi(const uint8_t* data, size_t size);
// Ogg Theora movies with their Vorbis sound (checksums set likewise):
// a few frames played, then jumps about and a rewind.
bool fuzzMovie(const uint8_t* data, size_t size);
// A game text through the tokenizer and the expansion of its codes: true
// when it holds a code.
bool fuzzTextCodes(const uint8_t* data, size_t size);

// A command list for common events (builder/fuzz_command_bytes.h) run by the
// main interpreter for a few frames in a scratch game folder: true when the
// script ended within them.
bool fuzzEventCommands(const uint8_t* data, size_t size);
// A save file loaded into the running game, loaded to replay, and read and
// written by the save-value commands: true when both loads took it.
bool fuzzSaveApply(const uint8_t* data, size_t size);
// An archive file below the game folder opened by path, streamed and then
// preloaded, every member read through the path walk and searched: true
// when it opened.
bool fuzzArchiveDisk(const uint8_t* data, size_t size);
// Folder trees (FuzzTreeOp records) of a download and of the game's data
// folder, the download applied as at start-up: true when there was one.
bool fuzzDownloadApply(const uint8_t* data, size_t size);

// Every target, named as fuzzTargetNames() of the seed builder names them.
const std::vector<FuzzTarget>& fuzzTargets();
