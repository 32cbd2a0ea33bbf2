#include "data/data_file_pieces.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "data/file_layer.h"
#include "data/scrambler.h"
#include "platform/handles.h"
#include "platform/spare_threads.h"
#include "platform/system.h"

namespace {

using FileBytes = decltype(DataFileBuffer::bytes);

constexpr unsigned kMostHelpers = 3;

bool isScrambled(const DataFileScrambling& scrambling) {
  for (int k = 0; k < std::min(scrambling.seedCount, 3); ++k)
    if (scrambling.seeds[k] != 0) return true;
  return false;
}

}  // namespace

// One whole-file read shared by the threads taking part. Chunks are
// claimed one at a time, so a helper that starts late (starting a thread
// can take milliseconds on a busy machine) only takes what is left, and
// the caller never waits for a helper that has claimed nothing. Each
// chunk tells how far it has come a piece at a time, so a reader waiting
// for the start of the file can parse it while the rest comes in. The
// record is shared with the helpers, which may outlive the read.
struct ChunkedRead {
  struct Chunk {
    // Bytes read and unscrambled from the chunk's start, in order.
    std::atomic<size_t> done{0};
    // Set once nothing more will come: `done` is then final.
    std::atomic<bool> ended{false};
    uint8_t sum = 0;
  };

  FileStream* stream = nullptr;
  uint8_t* bytes = nullptr;
  size_t size = 0;
  DataFileScrambling scrambling;
  bool unscramble = false;
  size_t chunks = 0;
  std::unique_ptr<Chunk[]> chunk;
  std::atomic<size_t> next{0};
  std::atomic<size_t> finished{0};
  // Counts every piece that comes in, for a reader waiting on the order.
  std::atomic<uint32_t> progress{0};

  size_t chunkBegin(size_t c) const { return c * kDataFileChunkBytes; }
  size_t chunkEnd(size_t c) const { return std::min(size, (c + 1) * kDataFileChunkBytes); }

  // A chunk in one thread's hands, read a piece at a time.
  struct Cursor {
    size_t chunk = SIZE_MAX;
    size_t at = 0;
    uint8_t sum = 0;
    bool holds() const { return chunk != SIZE_MAX; }
  };
  // The chunk the waiting reader has in hand: it reads a piece, then
  // parses what has come, so its own reading never holds up its parse for
  // longer than a piece. Only that thread touches it.
  Cursor caller;

  // Claims the next chunk; false when none was left.
  bool claim(Cursor& cursor) {
    const size_t c = next.fetch_add(1, std::memory_order_relaxed);
    if (c >= chunks) return false;
    cursor = Cursor{c, chunkBegin(c), 0};
    return true;
  }

  // Reads and unscrambles the cursor's next piece; the chunk ends with its
  // last piece or with a piece that comes short.
  void readPiece(Cursor& cursor) {
    const size_t end = chunkEnd(cursor.chunk);
    const size_t wanted = std::min(kDataFilePieceBytes, end - cursor.at);
    const int64_t read =
        stream->readAt(bytes + cursor.at, static_cast<int64_t>(wanted), static_cast<int64_t>(cursor.at));
    const size_t piece = read > 0 ? static_cast<size_t>(read) : 0;
    if (unscramble && piece > 0)
      cursor.sum = static_cast<uint8_t>(cursor.sum + unscramblePiece(std::span<uint8_t>(bytes, size), scrambling.start,
                                                                     cursor.at, cursor.at + piece,
                                                                     scrambling.seedCount, scrambling.seeds));
    cursor.at += piece;
    if (piece < wanted || cursor.at == end) {
      endChunk(cursor);
      return;
    }
    chunk[cursor.chunk].done.store(cursor.at - chunkBegin(cursor.chunk), std::memory_order_release);
    tellProgress();
  }

  // Nothing more comes of the cursor's chunk.
  void endChunk(Cursor& cursor) {
    Chunk& c = chunk[cursor.chunk];
    c.sum = cursor.sum;
    c.done.store(cursor.at - chunkBegin(cursor.chunk), std::memory_order_release);
    c.ended.store(true, std::memory_order_release);
    cursor = Cursor{};
    tellProgress();
    if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == chunks) finished.notify_all();
  }

  void tellProgress() {
    progress.fetch_add(1, std::memory_order_release);
    progress.notify_all();
  }

  // Takes chunks until none is left.
  void work() {
    for (Cursor cursor; claim(cursor);)
      while (cursor.holds()) readPiece(cursor);
  }

  // The same on a spare thread, where nothing would catch a failure (memory
  // running out in a read): the chunk it held ends short, as a failed read
  // does, so no one waits for it for ever; the chunks left are read by the
  // caller.
  void workAside() noexcept {
    Cursor cursor;
    try {
      while (claim(cursor))
        while (cursor.holds()) readPiece(cursor);
    } catch (...) {
      if (cursor.holds()) endChunk(cursor);
    }
  }

  // Chunks nobody has taken are given up, and counted as finished.
  void giveUpTheRest() {
    const size_t taken = std::min(next.exchange(chunks, std::memory_order_relaxed), chunks);
    if (taken < chunks && finished.fetch_add(chunks - taken, std::memory_order_acq_rel) + (chunks - taken) == chunks)
      finished.notify_all();
  }

  void waitForAll() {
    for (size_t seen = finished.load(std::memory_order_acquire); seen != chunks;
         seen = finished.load(std::memory_order_acquire))
      finished.wait(seen, std::memory_order_acquire);
  }

  // The end of the bytes in order, looking from chunk `firstOpen` on (all
  // before it are whole; it is moved on past whole ones), and whether no
  // more will come after them.
  size_t inOrderFrom(size_t& firstOpen, bool& final) const {
    for (; firstOpen < chunks; ++firstOpen) {
      const bool ended = chunk[firstOpen].ended.load(std::memory_order_acquire);
      const size_t done = chunk[firstOpen].done.load(std::memory_order_acquire);
      const size_t at = chunkBegin(firstOpen) + done;
      if (at < chunkEnd(firstOpen)) {
        final = ended;
        return at;
      }
    }
    final = true;
    return size;
  }

  // The bytes that came in order and their sum, once every read is over.
  size_t lengthInOrder(uint8_t& sum) const {
    size_t length = 0;
    sum = 0;
    for (size_t c = 0; c < chunks; ++c) {
      length += chunk[c].done.load(std::memory_order_relaxed);
      sum = static_cast<uint8_t>(sum + chunk[c].sum);
      if (length < chunkEnd(c)) break;
    }
    return length;
  }
};

namespace {

// Helpers only for cores the last minute left idle (besides this
// thread's): a helper that claims a chunk and then waits for a core makes
// the whole read wait for it.
int helperSetting = -1;

unsigned helpersFor(size_t size, size_t chunks) {
  if (size < kDataFileThreadedFrom) return 0;
  const unsigned idle = helperSetting >= 0 ? static_cast<unsigned>(helperSetting) + 1 : kitIdleCores();
  return idle <= 1 ? 0 : static_cast<unsigned>(std::min<size_t>({idle - 1, kMostHelpers, chunks - 1}));
}

std::shared_ptr<ChunkedRead> startChunkedRead(FileStream& stream, FileBytes& bytes, const DataFileScrambling& scrambling,
                                              bool unscramble) {
  auto read = std::make_shared<ChunkedRead>();
  read->stream = &stream;
  read->bytes = bytes.data();
  read->size = bytes.size();
  read->scrambling = scrambling;
  read->unscramble = unscramble;
  read->chunks = (bytes.size() + kDataFileChunkBytes - 1) / kDataFileChunkBytes;
  read->chunk = std::make_unique<ChunkedRead::Chunk[]>(read->chunks);
  // A helper that comes late finds nothing left.
  kitRunOnSpareThreads([read] { read->workAside(); }, helpersFor(read->size, read->chunks));
  return read;
}

// How long a reader spins for the next piece before it sleeps: a piece
// takes tens of microseconds, and waking from a sleep can take as long.
constexpr int kSpinsBeforeSleeping = 512;

// Frees a file handle on every path out.
struct HandleRelease {
  int32_t handle;
  ~HandleRelease() {
    if (handle != 0) kitReleaseHandle(handle);
  }
};

}  // namespace

void setDataFileReadHelpers(int helpers) { helperSetting = helpers; }

DataFileArrival::~DataFileArrival() { stop(); }

void DataFileArrival::stop() {
  if (read_) {
    if (read_->caller.holds()) read_->endChunk(read_->caller);
    read_->giveUpTheRest();
    read_->waitForAll();
    read_.reset();
  }
  if (handle_ != 0) kitReleaseHandle(handle_);
  handle_ = 0;
}

size_t DataFileArrival::waitFor(size_t end) {
  if (!read_) return buffer_ ? buffer_->size() : 0;
  ChunkedRead& read = *read_;
  end = std::min(end, read.size);
  for (int spins = 0;;) {
    const uint32_t seen = read.progress.load(std::memory_order_acquire);
    bool final = false;
    const size_t have = read.inOrderFrom(firstOpen_, final);
    if (have >= end) return have;
    if (final) {
      // The file came short: the rest is read (it might still be in
      // flight) and dropped.
      finish();
      return buffer_->size();
    }
    // Rather than wait, read a piece nobody has taken yet.
    if (read.caller.holds() || read.claim(read.caller)) {
      read.readPiece(read.caller);
      continue;
    }
    if (++spins < kSpinsBeforeSleeping) {
      kitCpuPause();
      continue;
    }
    read.progress.wait(seen, std::memory_order_acquire);
  }
}

void DataFileArrival::finish() {
  if (!read_) return;
  while (read_->caller.holds()) read_->readPiece(read_->caller);
  read_->work();
  read_->waitForAll();
  uint8_t sum = 0;
  const size_t length = read_->lengthInOrder(sum);
  buffer_->bytes.resize(length);
  if (unscramble_ && start_ < length) noteUnscrambledRange(buffer_->bytes, start_, length, sum);
  stop();
}

bool startScrambledDataFile(const std::string& path, DataFileBuffer& buffer, DataFileScramblingOf scramblingOf,
                            DataFileArrival& arrival) {
  arrival.stop();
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
    buffer.bytes = std::move(bytes);
  } else {
    buffer.bytes = std::move(bytes);
    arrival.unscramble_ = isScrambled(scrambling);
    arrival.start_ = scrambling.start;
    arrival.read_ = startChunkedRead(*stream, buffer.bytes, scrambling, arrival.unscramble_);
    // The handle now lives as long as the read.
    arrival.handle_ = handle;
    release.handle = 0;
  }
  arrival.buffer_ = &buffer;
  arrival.firstOpen_ = 0;
  buffer.position = 0;
  buffer.overrun = false;
  return true;
}

bool loadScrambledDataFile(const std::string& path, DataFileBuffer& buffer, DataFileScramblingOf scramblingOf) {
  DataFileArrival arrival;
  if (!startScrambledDataFile(path, buffer, scramblingOf, arrival)) return false;
  arrival.finish();
  return true;
}
