#pragma once
// Loading sounds: a listed item on its first use, the MIDI files of the BGM
// list once after construction or reset, a sound named by file into the
// file-name caches, and the loop tags a sound file carries.
//
// Files are read whole through the game's file layer (archives or plain
// files) from the data folder; a name that would leave the game folder is
// reported as not found.

#include <cstdint>
#include <string>
#include <vector>

// True when nothing was needed (item -1, the kind switched off, a temporary
// slot, already loaded) or the sound loaded now; false for a MIDI BGM, a
// missing file or empty name (reported), bytes the kit cannot decode, or a
// BGS or SE named like a MIDI file (reported).
bool loadListedSound(int kind, int32_t item);
void prepareSoundList();
// Loads dataFolderName + name into its kind's cache unless it is there; a
// MIDI BGM goes to the MIDI player under list number slot + 1 instead. The
// caller enters the handle for the slot.
void loadSoundFile(int kind, int32_t slot, const std::string& name);
// The cached handle of a sound named by file, 0 when none.
int32_t fileSoundHandle(int kind, const std::string& name);
// "LOOPSTART=" and "LOOPLENGTH=" in the first 1000 bytes of a file, into
// the handle's loop points in samples.
void readOggLoopTags(int32_t handle, const std::vector<uint8_t>& bytes);

// The tests on a path: a MIDI file by its last five characters, and the
// looser test for BGS and SE; a name that looks like an image.
bool isMidiName(const std::string& path);
bool containsMidi(const std::string& name);
bool isImageName(const std::string& path);
