#pragma once
// Stand-ins for the Windows faces that games name: each Windows face name
// maps to a list of free faces of the same kind (Gothic or Mincho, fixed
// or proportional, Latin sans, serif or mono, Korean, Chinese), tried in
// order.

#include <string_view>
#include <vector>

// The stand-in family names for a normalized Windows face name, or an
// empty list when the name is no known Windows face.
const std::vector<std::string_view>& kitWindowsFaceStandIns(std::string_view normalizedName);
// The Japanese Gothic faces tried, in order, as the fallback of unknown
// names.
const std::vector<std::string_view>& kitJapaneseGothicFaces();
