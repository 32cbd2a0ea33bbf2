#pragma once
// A file of the program's own that no other program sees and that goes
// with the process however it ends: for text kept on disk rather than in
// memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class KitScratchFile {
 public:
  KitScratchFile() = default;
  ~KitScratchFile() { close(); }
  KitScratchFile(const KitScratchFile&) = delete;
  KitScratchFile& operator=(const KitScratchFile&) = delete;

  // Made in `folder` without a name (or named and removed at once where the
  // file system cannot), else in the system's temporary folder. False when
  // neither gives a file.
  bool open(const std::string& folder);
  bool isOpen() const { return fd_ >= 0; }
  // Adds the bytes at the end; false (and the file as it was) when they do
  // not all fit on the disk.
  bool append(std::string_view bytes);
  int64_t size() const { return size_; }
  // Up to `count` bytes from `offset`; the number read, -1 on failure.
  int64_t read(int64_t offset, char* into, size_t count) const;
  // Empties the file, which stays open.
  void clear();
  void close();

 private:
  int fd_ = -1;
  int64_t size_ = 0;
};
