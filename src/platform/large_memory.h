#pragma once
// Memory for large buffers, such as a whole data file or a full-screen
// pixel store. Blocks of 2 MiB and more come straight from the operating
// system in huge pages where it offers them, so filling one costs a few
// page faults rather than one per 4 KiB (on some virtual machines each
// fault costs tens of microseconds). Smaller blocks, and every block under
// AddressSanitizer, come from the heap. The memory is not cleared.

#include <chrono>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

// Null when no memory is left.
void* kitAllocLargeMemory(size_t bytes);
// Whether kitAllocLargeMemory serves `bytes` in huge pages, from blocks
// of its own that start on a huge page (the end of one that whole huge
// pages would not fit closely comes in 4 KiB pages).
bool kitLargeMemoryInHugePages(size_t bytes);
// `bytes` must be what the block was allocated with. A few freed blocks
// are kept for the next allocation of the same size; once kept for a
// moment (a second) their pages are handed back to the system lazily:
// whenever it needs them.
void kitFreeLargeMemory(void* block, size_t bytes);
// Unmaps every kept block at once.
void kitReleaseKeptLargeMemory();
// How long a kept block stays as it was before its pages are handed back;
// tests shorten it.
void kitSetKeptLargeMemoryHold(std::chrono::milliseconds hold);

// Zeroed memory straight from the system, none of its pages touched until
// written (each page then costs its fault): for large tables of which a
// run uses a small part. Null when no memory is left.
void* kitAllocZeroedPages(size_t bytes);
// `bytes` must be what the block was allocated with.
void kitFreeZeroedPages(void* block, size_t bytes);

// Owns `count` zeroed elements from kitAllocZeroedPages; empty when made
// without a count.
template <class T>
class KitZeroedArray {
  static_assert(std::is_trivially_copyable_v<T>, "zeroed pages hold plain values");

 public:
  KitZeroedArray() = default;
  explicit KitZeroedArray(size_t count)
      : data_(static_cast<T*>(kitAllocZeroedPages(count * sizeof(T)))), count_(count) {
    if (!data_) throw std::bad_alloc();
  }
  KitZeroedArray(KitZeroedArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), count_(std::exchange(other.count_, 0)) {}
  KitZeroedArray& operator=(KitZeroedArray&& other) noexcept {
    if (this != &other) {
      kitFreeZeroedPages(data_, count_ * sizeof(T));
      data_ = std::exchange(other.data_, nullptr);
      count_ = std::exchange(other.count_, 0);
    }
    return *this;
  }
  KitZeroedArray(const KitZeroedArray&) = delete;
  KitZeroedArray& operator=(const KitZeroedArray&) = delete;
  ~KitZeroedArray() { kitFreeZeroedPages(data_, count_ * sizeof(T)); }

  T* get() const { return data_; }
  size_t size() const { return count_; }
  T& operator[](size_t i) const { return data_[i]; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  T* data_ = nullptr;
  size_t count_ = 0;
};
