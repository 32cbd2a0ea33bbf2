/*
 * Sets, in place, the checksum of every whole Ogg page found in a byte buffer, scanning for "OggS"
 * one byte at a time.
 */
#include "fuzz_ogg_pages.h"

#include <ogg/ogg.h>

#include <cstring>

void setOggPageChecksums(std::vector<uint8_t>& bytes) {
  constexpr size_t kHeaderBytes = 27;
  size_t at = 0;
  while (at + kHeaderBytes <= bytes.size()) {
    if (std::memcmp(&bytes[at], "OggS", 4) != 0) {
      ++at;
      continue;
    }
    // Byte 26 is the segment count; the body length sums that many lacing bytes, so segments of
    // 255 and 10 give 265.
    const size_t segments = bytes[at + 26];
    const size_t headerLength = kHeaderBytes + segments;
    if (at + headerLength > bytes.size()) return;
    size_t bodyLength = 0;
    for (size_t i = 0; i < segments; ++i) bodyLength += bytes[at + kHeaderBytes + i];
    if (at + headerLength + bodyLength > bytes.size()) {
      ++at;
      continue;
    }
    ogg_page page;
    page.header = &bytes[at];
    page.header_len = static_cast<long>(headerLength);
    page.body = bytes.data() + at + headerLength;
    page.body_len = static_cast<long>(bodyLength);
    ogg_page_checksum_set(&page);
    at += headerLength + bodyLength;
  }
}
