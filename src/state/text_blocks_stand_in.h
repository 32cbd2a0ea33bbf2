#pragma once
// STAND-IN until the text renderer exists: turns the old 2-byte embedded
// block markers of texts saved by early versions into the current 3-byte
// block headers. The text work replaces this with the real conversion; for
// now texts pass unchanged.

#include <string>

inline std::string upgradeEmbeddedBlocks(const std::string& text) { return text; }
