/*
 * Carries out the ownership rules of SoftImageHandle: only the owning object deletes the kit
 * image, and a move passes ownership along.
 */
#include "state/soft_image_handle.h"

#include <utility>

#include "platform/capture.h"

SoftImageHandle::~SoftImageHandle() { release(); }

SoftImageHandle& SoftImageHandle::operator=(const SoftImageHandle& other) {
  if (this == &other) return *this;
  if (other.handle_ != handle_) {
    release();
    handle_ = other.handle_;
  }
  return *this;
}

SoftImageHandle::SoftImageHandle(SoftImageHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), owns_(std::exchange(other.owns_, false)) {}

SoftImageHandle& SoftImageHandle::operator=(SoftImageHandle&& other) noexcept {
  if (this == &other) return *this;
  if (other.handle_ != handle_) release();
  // Ownership is kept when this object already owned the same image that the other one carries.
  owns_ = owns_ || other.owns_;
  handle_ = std::exchange(other.handle_, -1);
  other.owns_ = false;
  return *this;
}

void SoftImageHandle::adopt(int32_t handle) {
  if (handle != handle_) release();
  handle_ = handle;
  // Adopting -1 leaves nothing owned.
  owns_ = handle != -1;
}

void SoftImageHandle::release() {
  if (owns_ && handle_ != -1) kitDeleteSoftImage(handle_);
  owns_ = false;
  handle_ = -1;
}
