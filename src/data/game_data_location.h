#pragma once
// Finding the game's data before the platform starts: the archive key file
// beside the game (which names the key string and the archives' extension)
// and the classification of the data path as an archive, a plain folder or
// neither.
//
// Both run once during start-up and keep no state. The key string they
// hand back is a secret: callers pass it on and never log it.

#include <string>
#include <vector>

// The 40 key-file paths in the order they are tried: base names "Game",
// "List", "Data2", "GameFile", "BasicData2" outer, the eight extensions
// ".kova" ... ".resource" inner. `folder` ends with "/".
std::vector<std::string> keyFileCandidates(const std::string& folder);

// Those of the candidates that a listing of `folder` shows (in any letter
// case), in the same order; a path of them may still be a link or vanish,
// so callers check the ones they try. Reading the folder's names costs a
// few calls into the system where trying all forty candidates costs some
// hundred and sixty file look-ups.
std::vector<std::string> listedKeyFileCandidates(const std::string& folder);

// Looks for the key file in `folder` (the game folder, or the data folder
// inside it). Returns the key string, or "" when no valid key file is found
// (none exists, it cannot be read, its marker is wrong, or it is malformed);
// only for a valid key file is `archiveExtension` (with its dot, e.g.
// ".kova") replaced by the one the key file selects. A key holding a zero
// byte ends there, as the zero-terminated text it is handed on as.
std::string locateGameData(const std::string& folder, std::string& archiveExtension);

// Classifies `archivePath` (UTF-8), e.g. <game>/Data.kova:
//  -1 no file there and no folder of that name less its extension;
//   0 no file there, but a folder <game>/Data exists;
//  -2 a file that does not begin with the archive magic, or is shorter
//     than an archive header;
//   9 the magic with a version other than 8;
//  10, 11, 12 version 8 of format variant 0, 300, 314;
//  -3 version 8 of another variant.
int probeGameArchive(const std::string& archivePath);

// The key string of probe results 10 to 12 (empty for other results).
std::string variantKeyString(int probeResult);
