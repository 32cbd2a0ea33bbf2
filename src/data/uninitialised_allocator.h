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

template <class T, bool Large = false>
struct UninitialisedAllocator {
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
    void* block = kitAllocLargeMemory(count * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t count) noexcept {
    if constexpr (!Large)
      std::allocator<T>().deallocate(block, count);
    else
      kitFreeLargeMemory(block, count * sizeof(T));
  }

  template <class U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

template <class T, class U, bool Large>
bool operator==(const UninitialisedAllocator<T, Large>&, const UninitialisedAllocator<U, Large>&) {
  return true;
}

template <class T>
using LargeBufferAllocator = UninitialisedAllocator<T, true>;
