/*
 * Hands out aligned blocks from one large reservation by advancing a used count; blocks come back
 * only when the arena is destroyed.
 */
#include "data/load_arena.h"

#include "platform/large_memory.h"

LoadArena::LoadArena(size_t capacity) {
  base_ = static_cast<uint8_t*>(kitAllocLargeMemory(capacity));
  capacity_ = base_ != nullptr ? capacity : 0;
}

LoadArena::~LoadArena() { kitFreeLargeMemory(base_, capacity_); }

void* LoadArena::take(size_t bytes, size_t alignment) {
  const auto start = reinterpret_cast<uintptr_t>(base_);
  const uintptr_t aligned = (start + used_ + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
  const size_t offset = aligned - start;
  // Subtracting only after the offset check keeps a huge request from wrapping past the end.
  if (base_ == nullptr || offset > capacity_ || bytes > capacity_ - offset) return nullptr;
  used_ = offset + bytes;
  return base_ + offset;
}
