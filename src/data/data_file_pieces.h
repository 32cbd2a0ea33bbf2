#pragma once
// Reading a data file whole in pieces of a few hundred kilobytes, each
// unscrambled while it is still in the cache, and large files on several
// threads at once (each takes whole huge pages of the buffer, so the
// kernel clears their fresh memory side by side too), while the reader
// parses the pieces already in.

#include <cstddef>
#include <cstdint>
#include <memory>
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

struct ChunkedRead;

// A data file whose pieces are still coming in, so a reader can parse the
// start of a large file while helpers read the rest. The bytes [0, n) of
// the buffer may be read once waitFor(n) has returned n or more. The
// buffer must outlive the arrival; the file stays open and the buffer
// keeps its place in memory until the arrival ends, which stops every
// read first (pieces nobody has taken yet are never read).
class DataFileArrival {
 public:
  DataFileArrival() = default;
  ~DataFileArrival();
  DataFileArrival(const DataFileArrival&) = delete;
  DataFileArrival& operator=(const DataFileArrival&) = delete;

  // Waits until the first `end` bytes are in, reading pieces on this
  // thread when no helper has taken them, and returns how many bytes are
  // in order: `end` or more, or fewer when the file came short before
  // `end`. The buffer is then cut to what came, as loadScrambledDataFile
  // leaves it.
  size_t waitFor(size_t end);
  // Reads the rest, cuts the buffer to what came in order, and keeps the
  // sum for the check as loadScrambledDataFile does.
  void finish();

 private:
  friend bool startScrambledDataFile(const std::string&, DataFileBuffer&, DataFileScramblingOf, DataFileArrival&);
  void stop();

  std::shared_ptr<ChunkedRead> read_;
  DataFileBuffer* buffer_ = nullptr;
  int32_t handle_ = 0;
  size_t start_ = 0;
  bool unscramble_ = false;
  // Chunks before this one are known whole.
  size_t firstOpen_ = 0;
};

// Opens the file and starts loadScrambledDataFile's read into `buffer`,
// which is sized to the whole file at once; returns before the bytes are
// in, with `arrival` watching them. False when the file cannot be opened
// (the buffer is then left as it was).
bool startScrambledDataFile(const std::string& path, DataFileBuffer& buffer, DataFileScramblingOf scramblingOf,
                            DataFileArrival& arrival);

// loadDataFile that also unscrambles the file as scramblingOf finds it,
// without a check: the sum afterwards is kept for the reader's check of
// the same bytes that follows (see forgetUnscrambledRange). A file that
// turns out shorter than its size (it shrank, or a read failed part-way)
// keeps the bytes before the first piece that came short.
bool loadScrambledDataFile(const std::string& path, DataFileBuffer& buffer, DataFileScramblingOf scramblingOf);

// Below this a file is read by the calling thread alone: handing pieces
// to other threads costs more than it would save.
inline constexpr size_t kDataFileThreadedFrom = size_t{4} << 20;
// Pieces each thread reads, then unscrambles while they are in the cache.
inline constexpr size_t kDataFilePieceBytes = size_t{256} << 10;
// What one thread claims at a time: a huge page of the buffer.
inline constexpr size_t kDataFileChunkBytes = size_t{2} << 20;
// Helper threads for large files: -1 (the default) as many as the
// machine's idle cores allow, up to three; tests fix the number.
void setDataFileReadHelpers(int helpers);
