#pragma once
// Ogg pages carry a checksum, and a page whose checksum fails is skipped
// whole: nearly every mutation of a page would only test the skipping.
// The Ogg targets therefore set the checksum of every page the input
// holds before handing it to the reader, so that mutations reach the
// packets inside.

#include <cstdint>
#include <vector>

// Sets the checksum of each whole page found in `bytes` (pages that run
// past the end are left as they are). Garbage between pages stays.
void setOggPageChecksums(std::vector<uint8_t>& bytes);
