#pragma once
// The vector that holds a pixel store's pixels, its rows starting on a
// 64-byte cache line. The general allocator gives large blocks 16-byte
// alignment, so every 64-byte vector access to a row of a store (a 16-pixel
// chip's row, sixteen samples of a row) straddled two cache lines: two
// reads or writes where one would do.
//
// A store of 2 MiB and more (a screen of 1024 x 576 and up) comes in huge
// pages (large_memory.h): written first, a 1280 x 720 screen of 4 KiB
// pages cost some 900 page faults, about 11 ms on a virtual machine, so a
// new picture that size, or the back buffer, cost a frame or two before
// drawing began.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/large_memory.h"

template <typename T>
struct KitCacheLineAllocator {
  using value_type = T;
  static constexpr std::align_val_t kAlignment{64};
  static bool inHugePages(std::size_t n) { return kitLargeMemoryInHugePages(n * sizeof(T)); }
  KitCacheLineAllocator() noexcept = default;
  template <typename U>
  KitCacheLineAllocator(const KitCacheLineAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (!inHugePages(n)) return static_cast<T*>(::operator new(n * sizeof(T), kAlignment));
    void* block = kitAllocLargeMemory(n * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (inHugePages(n))
      kitFreeLargeMemory(p, n * sizeof(T));
    else
      ::operator delete(p, kAlignment);
  }
  template <typename U>
  bool operator==(const KitCacheLineAllocator<U>&) const noexcept {
    return true;
  }
};

using KitPixelVector = std::vector<uint32_t, KitCacheLineAllocator<uint32_t>>;
