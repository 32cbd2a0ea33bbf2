#pragma once
// Removing and replacing every occurrence of a search text in a processed
// text, found as findSkippingBlocks finds them (short search texts skip
// embedded blocks). Both run in time linear in the text, and look at
// longWorkMustStop between pieces: a script may ask for either on texts of
// tens of MiB.

#include <cstddef>
#include <string>
#include <string_view>

// Removes the first occurrence, then searches again from the start, until
// none is left (so a removal that joins a new occurrence removes that too).
// False when the work was stopped; `text` is then left in no useful state.
bool deleteEverySkippingBlocks(std::string& text, std::string_view needle);

// Replaces each occurrence from the start, the search going on behind each
// inserted replacement. Once the text as it stands has passed `limit`
// bytes no further occurrence is replaced (the caller refuses the result).
// False when stopped, `text` then unchanged.
bool replaceEverySkippingBlocks(std::string& text, std::string_view needle, std::string_view replacement,
                                size_t limit);
