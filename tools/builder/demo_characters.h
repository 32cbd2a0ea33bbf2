#pragma once
// The demo game's character sheets: the hero and the sign post, six
// columns by four rows of tile-sized cells.
#include <string>

inline constexpr char kDemoHeroImage[] = "CharaChip/hero.png";
inline constexpr char kDemoSignImage[] = "CharaChip/sign.png";

// Writes both sheets under `dataFolder`. False on any failure.
bool writeDemoCharacters(const std::string& dataFolder);
// One sheet of the demo's figure at `path`, for tests that give their
// characters graphics of their own.
bool writeDemoCharacterSheet(const std::string& path);
