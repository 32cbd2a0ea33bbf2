#pragma once
// The vector that holds a pixel store's pixels, its rows starting on a
// 64-byte cache line. The general allocator gives large blocks 16-byte
// alignment, so every 64-byte vector access to a row of a store (a 16-pixel
// chip's row, sixteen samples of a row) straddled two cache lines: two
// reads or writes where one would do.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

template <typename T>
struct KitCacheLineAllocator {
  using value_type = T;
  static constexpr std::align_val_t kAlignment{64};
  KitCacheLineAllocator() noexcept = default;
  template <typename U>
  KitCacheLineAllocator(const KitCacheLineAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
  void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, kAlignment); }
  template <typename U>
  bool operator==(const KitCacheLineAllocator<U>&) const noexcept {
    return true;
  }
};

using KitPixelVector = std::vector<uint32_t, KitCacheLineAllocator<uint32_t>>;
