#pragma once
// Files a game downloaded into "_NetDownloadData" inside its data folder
// replace the game's own files at the next start, before any is read.

#include <string>

// Moves the tree of dataPath + "_NetDownloadData" into the data folder,
// replacing files of the same name, and removes the folder once empty.
void applyNetDownload();

// Moves every entry of `source` into `target` (made when missing), files
// replacing files. Names beginning with "." and links stay where they are.
// The first entry that cannot be moved stops the move: false.
bool moveFolderTree(const std::string& source, const std::string& target);
