#pragma once
// One block of memory a loader carves the many blocks of what it reads
// from, so a large file's records cost a few huge-page faults instead of a
// fault for every fresh 4 KiB of the heap (on virtual machines each of
// those costs tens of microseconds). The block is reserved generously:
// pages never touched cost nothing.
//
// Containers take their blocks through ArenaAllocator, which keeps the
// arena alive for as long as they hold memory from it. A container that
// grows past what is left goes to the heap; copies of a container always
// live on the heap, so no copy ever shares the arena's bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "data/uninitialised_allocator.h"

class LoadArena {
 public:
  // Reserves `capacity` bytes; a failed reservation leaves an arena that
  // hands out nothing, so every container goes to the heap.
  explicit LoadArena(size_t capacity);
  ~LoadArena();
  LoadArena(const LoadArena&) = delete;
  LoadArena& operator=(const LoadArena&) = delete;

  // `bytes` aligned to `alignment` (a power of two), or null when the
  // arena has not that much left.
  void* take(size_t bytes, size_t alignment);
  bool owns(const void* block) const {
    const auto p = reinterpret_cast<uintptr_t>(block);
    const auto start = reinterpret_cast<uintptr_t>(base_);
    return base_ != nullptr && p >= start && p < start + capacity_;
  }
  size_t used() const { return used_; }

 private:
  uint8_t* base_ = nullptr;
  size_t capacity_ = 0;
  size_t used_ = 0;
};

// Elements are default-initialised (plain numbers are left unset), like
// UninitialisedAllocator: readers write every element straight after
// sizing. Without an arena it is the heap's allocator.
template <class T>
struct ArenaAllocator : DefaultInitialising {
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using propagate_on_container_copy_assignment = std::false_type;
  using is_always_equal = std::false_type;

  std::shared_ptr<LoadArena> arena;

  ArenaAllocator() = default;
  explicit ArenaAllocator(std::shared_ptr<LoadArena> from) : arena(std::move(from)) {}
  template <class U>
  ArenaAllocator(const ArenaAllocator<U>& other) noexcept : arena(other.arena) {}

  ArenaAllocator select_on_container_copy_construction() const { return ArenaAllocator(); }

  T* allocate(size_t count) {
    if (arena) {
      if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
      if (void* block = arena->take(count * sizeof(T), alignof(T))) return static_cast<T*>(block);
    }
    return std::allocator<T>().allocate(count);
  }
  void deallocate(T* block, size_t count) noexcept {
    // Arena blocks go back with the whole arena.
    if (arena && arena->owns(block)) return;
    std::allocator<T>().deallocate(block, count);
  }

  template <class U>
  bool operator==(const ArenaAllocator<U>& other) const {
    return arena == other.arena;
  }
};
