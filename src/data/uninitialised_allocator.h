#pragma once
// An allocator whose vectors grow without filling the new elements, for
// buffers that are written whole straight after they are sized (a file
// read into memory, the numbers of a database type read from its file).
// Elements added with a value, as in resize(n, 0), still get that value.
// With `Large`, blocks of several megabytes come in huge pages
// (kitAllocLargeMemory): the form for whole files.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "platform/large_memory.h"

// The construction of such allocators: an element made without a value is
// default-initialised, so plain numbers are left unset.
struct DefaultInitialising {
  template <class U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

template <class T, bool Large = false>
struct UninitialisedAllocator : DefaultInitialising {
  // A file of a quarter megabyte or more still asks for a block of the
  // size kitAllocLargeMemory serves in huge pages: the untouched rest of
  // the reservation costs nothing, while its few hundred 4 KiB pages
  // would each cost a fault.
  static constexpr size_t kHugePageFrom = size_t{256} << 10;
  static constexpr size_t kHugeBlockBytes = size_t{4} << 20;
  static size_t reservedBytes(size_t count) {
    const size_t bytes = count * sizeof(T);
    return bytes >= kHugePageFrom && bytes < kHugeBlockBytes ? kHugeBlockBytes : bytes;
  }

  using value_type = T;
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U, Large>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U, Large>&) noexcept {}

  T* allocate(size_t count) {
    if constexpr (!Large) return std::allocator<T>().allocate(count);
    void* block = kitAllocLargeMemory(reservedBytes(count));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t count) noexcept {
    if constexpr (!Large)
      std::allocator<T>().deallocate(block, count);
    else
      kitFreeLargeMemory(block, reservedBytes(count));
  }
};

template <class T, class U, bool Large>
bool operator==(const UninitialisedAllocator<T, Large>&, const UninitialisedAllocator<U, Large>&) {
  return true;
}

template <class T>
using LargeBufferAllocator = UninitialisedAllocator<T, true>;
