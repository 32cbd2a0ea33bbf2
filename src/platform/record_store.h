#pragma once
// An append-only store of records in fixed chunks, for draws recorded by
// one thread while others replay them. Appending never moves a record, so
// a reader may hold records below a count the writer published (through
// an atomic, release then acquire) while the writer appends more. Chunks
// are kept when the store is emptied, for the next frame. A chunk is left
// unwritten until records are appended into it: the first frames record a
// few operations into chunks of a third of a megabyte, and fresh pages
// cost a fault each only where they are written.

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

template <class T, uint32_t Capacity, uint32_t ChunkBits = 10>
class KitRecordStore {
  // Records are written whole into storage nothing constructed.
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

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
    chunks_[i].reset(static_cast<T*>(::operator new[](sizeof(T) * kChunk, std::align_val_t{alignof(T)})));
    return chunks_[i].get();
  }
  struct FreeChunk {
    void operator()(T* chunk) const { ::operator delete[](chunk, std::align_val_t{alignof(T)}); }
  };
  // The readers' words and the writer's on lines of their own: a count
  // written on every append would otherwise take the chunk table's line
  // from every reader.
  alignas(64) std::unique_ptr<T[], FreeChunk> chunks_[(Capacity + kChunk - 1) >> ChunkBits];
  alignas(64) uint32_t size_ = 0;
};
