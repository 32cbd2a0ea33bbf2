#pragma once
// Small helpers shared by the readers of scrambled data files.

#include <cstddef>
#include <cstdint>

#include "data/data_file_buffer.h"
#include "data/data_file_pieces.h"
#include "data/format_constants.h"

// True when the five bytes at `offsets` hold 'K', 'O', 'V', 'A' and the
// kind letter: the file was written plain.
inline bool hasPlainLetters(const DataFileBuffer& in, const size_t (&offsets)[5], uint8_t kind) {
  for (int i = 0; i < 4; ++i)
    if (in.byteAt(offsets[i]) != static_cast<uint8_t>(format::kPlainLetters[i])) return false;
  return in.byteAt(offsets[4]) == kind;
}

// The three header bytes at the given offsets (0 past the end).
struct HeaderBytes {
  uint8_t values[3];
  bool anyNonZero() const { return values[0] != 0 || values[1] != 0 || values[2] != 0; }
};
inline HeaderBytes headerBytes(const DataFileBuffer& in, size_t a, size_t b, size_t c) {
  return HeaderBytes{{in.byteAt(a), in.byteAt(b), in.byteAt(c)}};
}

// How a reader's file is scrambled, judged from its head: not at all when
// the plain letters are there, else from `start` on under three streams
// seeded from the bytes at a, b and c.
inline DataFileScrambling scramblingUnlessPlain(const DataFileBuffer& head, const size_t (&plainLetters)[5],
                                                uint8_t kind, size_t start, size_t a = 0, size_t b = 3,
                                                size_t c = 9) {
  DataFileScrambling scrambling;
  if (hasPlainLetters(head, plainLetters, kind)) return scrambling;
  const HeaderBytes seeds = headerBytes(head, a, b, c);
  scrambling.start = start;
  scrambling.seedCount = 3;
  for (int k = 0; k < 3; ++k) scrambling.seeds[k] = seeds.values[k];
  return scrambling;
}
