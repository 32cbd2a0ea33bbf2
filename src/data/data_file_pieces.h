#pragma once
// Reading a data file whole in pieces of a few hundred kilobytes, each
// unscrambled while it is still in the cache, and large files on several
// threads at once (each takes whole huge pages of the buffer, so the
// kernel clears their fresh memory side by side too).

#include <cstddef>
#include <cstdint>
#include <string>

#include "data/data_file_buffer.h"

// How a data file is scrambled: bytes [start, end of file) under
// `seedCount` streams seeded from `seeds`. No streams, or all-zero seeds,
// mean the file is plain.
struct DataFileScrambling {
  size_t start = 0;
  int seedCount = 0;
  uint8_t seeds[3] = {};
};

// A reader's own test of its file's header: `head` holds the file's first
// kDataFileHeadBytes bytes (all of a shorter file).
inline constexpr size_t kDataFileHeadBytes = 64;
using DataFileScramblingOf = DataFileScrambling (*)(const DataFileBuffer& head);

// loadDataFile that also unscrambles the file as scramblingOf finds it,
// without a check: the sum afterwards is kept for the reader's check of
// the same bytes that follows (see forgetUnscrambledRange). A file that
// turns out shorter than its size (it shrank, or a read failed part-way)
// keeps the bytes before the first piece that came short.
bool loadScrambledDataFile(const std::string& path, DataFileBuffer& buffer, DataFileScramblingOf scramblingOf);

// Below this a file is read by the calling thread alone: starting a
// thread costs more than it would save.
inline constexpr size_t kDataFileThreadedFrom = size_t{4} << 20;
// Pieces each thread reads, then unscrambles while they are in the cache.
inline constexpr size_t kDataFilePieceBytes = size_t{256} << 10;
// What one thread claims at a time: a huge page of the buffer.
inline constexpr size_t kDataFileChunkBytes = size_t{2} << 20;
// Helper threads for large files: -1 (the default) as many as the
// machine's idle cores allow, up to three; tests fix the number.
void setDataFileReadHelpers(int helpers);
