#pragma once
// A kit soft image held by a game-state record. Only the object that made
// the image owns it and releases it; a copy (a save snapshot's system
// state) carries the same number without owning it, so destroying the copy
// leaves the live image usable.

#include <cstdint>

class SoftImageHandle {
 public:
  SoftImageHandle() = default;
  ~SoftImageHandle();
  SoftImageHandle(const SoftImageHandle& other) : handle_(other.handle_) {}
  // The image held before is released when owned and not the one taken
  // over; assigning the same image keeps the ownership.
  SoftImageHandle& operator=(const SoftImageHandle& other);
  SoftImageHandle(SoftImageHandle&& other) noexcept;
  SoftImageHandle& operator=(SoftImageHandle&& other) noexcept;

  operator int32_t() const { return handle_; }
  int32_t get() const { return handle_; }
  bool owns() const { return owns_; }
  // Takes ownership of a newly made image, releasing an owned old one.
  void adopt(int32_t handle);
  // Releases an owned image and becomes -1.
  void release();

 private:
  int32_t handle_ = -1;
  bool owns_ = false;
};
