#pragma once
// An allocator whose vectors grow without filling the new elements, for
// buffers that are written whole straight after they are sized (a file
// read into memory, the numbers of a database type read from its file).
// Elements added with a value, as in resize(n, 0), still get that value.
// Count overflow is left to the vector, which checks max_size first.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "platform/large_memory.h"

template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

  template <class U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

template <class T, class U>
bool operator==(const UninitialisedAllocator<T>&, const UninitialisedAllocator<U>&) {
  return true;
}

// The same for whole files: large blocks in huge pages (kitAllocLargeMemory).
template <class T>
struct LargeBufferAllocator : UninitialisedAllocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = LargeBufferAllocator<U>;
  };
  LargeBufferAllocator() = default;
  template <class U>
  LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept {}

  T* allocate(size_t count) {
    void* block = kitAllocLargeMemory(count * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t count) noexcept { kitFreeLargeMemory(block, count * sizeof(T)); }
};

template <class T, class U>
bool operator==(const LargeBufferAllocator<T>&, const LargeBufferAllocator<U>&) {
  return true;
}
