/*
 * Walks forward from `from`, skipping embedded blocks and asking longWorkMustStop every
 * kLongWorkPieceBytes bytes. The walk ends at the byte, at the end, or at a remembered stretch
 * whose answer it reuses. The walk's last block-free stretch is then stored as distances from the
 * end, either joined with the stretch it met or replacing the older of the two.
 */
#include "core/tail_byte_search.h"

#include <algorithm>

#include "core/embedded_blocks.h"
#include "core/long_work.h"

bool TailByteSearch::find(std::string_view text, size_t from, size_t& found) {
  const size_t size = text.size();
  size_t stretchStart = from;
  size_t joined = 2;  // the stretch this walk ran into, if any
  found = std::string_view::npos;
  size_t i = from;
  for (size_t sinceLook = 0; i < size; ++sinceLook) {
    if (sinceLook == kLongWorkPieceBytes) {
      if (longWorkMustStop()) return false;
      sinceLook = 0;
    }
    const size_t fromEnd = size - i;
    for (size_t k = 0; k < 2 && joined == 2; ++k) {
      const Stretch& s = stretches_[k];
      // For size 100, a stretch from 40 to a byte at 70 is held as 60 and 30; a find from 50 (50
      // from the end) lands inside it and returns 70 without walking.
      if (s.known && fromEnd <= s.startFromEnd && fromEnd >= s.foundFromEnd) joined = k;
    }
    if (joined != 2) {
      const size_t foundFromEnd = stretches_[joined].foundFromEnd;
      if (foundFromEnd != 0) found = size - foundFromEnd;
      break;
    }
    if (const size_t span = embeddedBlockSpan(text, i)) {
      i += span;
      stretchStart = i;
      continue;
    }
    if (text[i] == byte_) {
      found = i;
      break;
    }
    ++i;
  }
  // A block running past the end leaves no stretch to record.
  if (stretchStart > size) return true;
  size_t startFromEnd = size - stretchStart;
  size_t slot = older_;
  if (joined != 2) {
    // Both stretches end at the same byte: together they are one.
    slot = joined;
    startFromEnd = std::max(startFromEnd, stretches_[joined].startFromEnd);
  } else {
    older_ = 1 - older_;
  }
  stretches_[slot] = {true, startFromEnd, found == std::string_view::npos ? 0 : size - found};
  return true;
}

void TailByteSearch::frontReplaced(size_t size, size_t removed) {
  const size_t keptFromEnd = size - std::min(removed, size);
  for (Stretch& s : stretches_) {
    if (!s.known) continue;
    if (s.foundFromEnd > keptFromEnd) {
      s.known = false;  // the byte found is gone
      continue;
    }
    s.startFromEnd = std::min(s.startFromEnd, keptFromEnd);
  }
}

void TailByteSearch::forget() {
  for (Stretch& s : stretches_) s.known = false;
}
