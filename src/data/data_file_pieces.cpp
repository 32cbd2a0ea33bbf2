#include "data/data_file_pieces.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "data/file_layer.h"
#include "data/scrambler.h"
#include "platform/handles.h"
#include "platform/system.h"

namespace {

using FileBytes = decltype(DataFileBuffer::bytes);

constexpr unsigned kMostHelpers = 3;

bool isScrambled(const DataFileScrambling& scrambling) {
  for (int k = 0; k < std::min(scrambling.seedCount, 3); ++k)
    if (scrambling.seeds[k] != 0) return true;
  return false;
}

// One whole-file read shared by the threads taking part. Chunks are
// claimed one at a time, so a helper that starts late (starting a thread
// can take milliseconds on a busy machine) only takes what is left, and
// the caller never waits for a helper that has claimed nothing. The
// record is shared with the helpers, which may outlive the read.
struct ChunkedRead {
  FileStream* stream = nullptr;
  uint8_t* bytes = nullptr;
  size_t size = 0;
  DataFileScrambling scrambling;
  bool unscramble = false;
  size_t chunks = 0;
  std::vector<size_t> got;
  std::vector<uint8_t> sums;
  std::atomic<size_t> next{0};
  std::atomic<size_t> finished{0};

  size_t chunkEnd(size_t chunk) const { return std::min(size, (chunk + 1) * kDataFileChunkBytes); }

  void readChunk(size_t chunk) {
    const size_t begin = chunk * kDataFileChunkBytes;
    const size_t end = chunkEnd(chunk);
    uint8_t sum = 0;
    size_t at = begin;
    while (at < end) {
      const size_t wanted = std::min(kDataFilePieceBytes, end - at);
      const int64_t read = stream->readAt(bytes + at, static_cast<int64_t>(wanted), static_cast<int64_t>(at));
      const size_t piece = read > 0 ? static_cast<size_t>(read) : 0;
      if (unscramble && piece > 0)
        sum = static_cast<uint8_t>(sum + unscramblePiece(std::span<uint8_t>(bytes, size), scrambling.start, at,
                                                         at + piece, scrambling.seedCount, scrambling.seeds));
      at += piece;
      if (piece < wanted) break;
    }
    got[chunk] = at - begin;
    sums[chunk] = sum;
  }

  // Takes chunks until none is left.
  void work() {
    for (;;) {
      const size_t chunk = next.fetch_add(1, std::memory_order_relaxed);
      if (chunk >= chunks) return;
      readChunk(chunk);
      if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == chunks) finished.notify_all();
    }
  }

  void waitForAll() {
    for (size_t seen = finished.load(std::memory_order_acquire); seen != chunks;
         seen = finished.load(std::memory_order_acquire))
      finished.wait(seen, std::memory_order_acquire);
  }
};

// Starts `count` helpers, each starting the next before it works, so the
// caller pays for one thread start only.
void startHelpers(const std::shared_ptr<ChunkedRead>& read, unsigned count) {
  if (count == 0) return;
  try {
    std::thread([read, count] {
      // A helper that comes late finds nothing left, and starts no other.
      if (read->next.load(std::memory_order_relaxed) < read->chunks) startHelpers(read, count - 1);
      read->work();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the threads already reading take every chunk.
  }
}

// Helpers only for cores the last minute left idle (besides this
// thread's): a helper that claims a chunk and then waits for a core makes
// the whole read wait for it.
int helperSetting = -1;

unsigned helpersFor(size_t size, size_t chunks) {
  if (size < kDataFileThreadedFrom) return 0;
  const unsigned idle = helperSetting >= 0 ? static_cast<unsigned>(helperSetting) + 1 : kitIdleCores();
  return idle <= 1 ? 0 : static_cast<unsigned>(std::min<size_t>({idle - 1, kMostHelpers, chunks - 1}));
}

// Reads [0, size) of a stream that reads at offsets; returns the bytes
// that came in order, and the sum of the unscrambled ones among them.
size_t readInChunks(FileStream& stream, FileBytes& bytes, const DataFileScrambling& scrambling, bool unscramble,
                    uint8_t& sum) {
  auto read = std::make_shared<ChunkedRead>();
  read->stream = &stream;
  read->bytes = bytes.data();
  read->size = bytes.size();
  read->scrambling = scrambling;
  read->unscramble = unscramble;
  read->chunks = (bytes.size() + kDataFileChunkBytes - 1) / kDataFileChunkBytes;
  read->got.assign(read->chunks, 0);
  read->sums.assign(read->chunks, 0);
  startHelpers(read, helpersFor(read->size, read->chunks));
  read->work();
  read->waitForAll();
  size_t length = 0;
  sum = 0;
  for (size_t chunk = 0; chunk < read->chunks; ++chunk) {
    length += read->got[chunk];
    sum = static_cast<uint8_t>(sum + read->sums[chunk]);
    if (length < read->chunkEnd(chunk)) break;
  }
  return length;
}

// Frees a file handle on every path out.
struct HandleRelease {
  int32_t handle;
  ~HandleRelease() { kitReleaseHandle(handle); }
};

}  // namespace

void setDataFileReadHelpers(int helpers) { helperSetting = helpers; }

bool loadScrambledDataFile(const std::string& path, DataFileBuffer& buffer, DataFileScramblingOf scramblingOf) {
  forgetUnscrambledRange();
  const int32_t handle = fileOpen(path);
  if (handle == 0) return false;
  HandleRelease release{handle};
  FileStream* stream = fileStreamOf(handle);
  const int64_t size = stream ? stream->size() : -1;
  // Files are addressed with 32-bit offsets; anything larger is no data file.
  if (size < 0 || size > std::numeric_limits<int32_t>::max()) return false;
  FileBytes bytes(static_cast<size_t>(size));

  DataFileScrambling scrambling;
  if (scramblingOf != nullptr && stream->readsAtOffsets()) {
    DataFileBuffer head;
    head.bytes.resize(std::min(bytes.size(), kDataFileHeadBytes));
    const int64_t got =
        head.bytes.empty() ? 0 : stream->readAt(head.bytes.data(), static_cast<int64_t>(head.size()), 0);
    head.bytes.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    scrambling = scramblingOf(head);
  }

  if (!stream->readsAtOffsets()) {
    // A stream that reads only in order (an archive member): one read,
    // then the unscramble, which keeps its sum itself.
    const int64_t got = bytes.empty() ? 0 : stream->read(bytes.data(), size);
    if (got < 0) return false;
    bytes.resize(static_cast<size_t>(got));
    if (scramblingOf != nullptr) {
      DataFileBuffer whole;
      whole.bytes = std::move(bytes);
      scrambling = scramblingOf(whole);
      bytes = std::move(whole.bytes);
      if (isScrambled(scrambling)) {
        uint8_t checks[3] = {};
        scrambleDataFile(bytes, scrambling.start, bytes.size(), scrambling.seedCount, scrambling.seeds, 0, checks,
                         path);
      }
    }
  } else {
    const bool unscramble = isScrambled(scrambling);
    uint8_t sum = 0;
    bytes.resize(readInChunks(*stream, bytes, scrambling, unscramble, sum));
    if (unscramble && scrambling.start < bytes.size()) noteUnscrambledRange(bytes, scrambling.start, bytes.size(), sum);
  }
  buffer.bytes = std::move(bytes);
  buffer.position = 0;
  buffer.overrun = false;
  return true;
}
