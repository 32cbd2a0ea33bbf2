#pragma once
// An append-only store of records in fixed chunks, for draws recorded by
// one thread while others replay them. Appending never moves a record, so
// a reader may hold records below a count the writer published (through
// an atomic, release then acquire) while the writer appends more. Chunks
// are kept when the store is emptied, for the next frame.

#include <cstdint>
#include <memory>

template <class T, uint32_t Capacity, uint32_t ChunkBits = 10>
class KitRecordStore {
 public:
  uint32_t size() const { return size_; }
  bool full() const { return size_ >= Capacity; }
  // The writer only; the store must not be full.
  T& append() {
    const uint32_t at = size_++;
    T* chunk = chunks_[at >> ChunkBits].get();
    if (!chunk) [[unlikely]] chunk = addChunk(at >> ChunkBits);
    return chunk[at & (kChunk - 1)];
  }
  // Empties the store; only while no reader holds a record.
  void clear() { size_ = 0; }
  const T& operator[](uint32_t i) const { return chunks_[i >> ChunkBits][i & (kChunk - 1)]; }

 private:
  static constexpr uint32_t kChunk = uint32_t{1} << ChunkBits;
  // Out of line: a store grows only in its first frames.
  __attribute__((noinline)) T* addChunk(uint32_t i) {
    chunks_[i] = std::make_unique<T[]>(kChunk);
    return chunks_[i].get();
  }
  // The readers' words and the writer's on lines of their own: a count
  // written on every append would otherwise take the chunk table's line
  // from every reader.
  alignas(64) std::unique_ptr<T[]> chunks_[(Capacity + kChunk - 1) >> ChunkBits];
  alignas(64) uint32_t size_ = 0;
};
