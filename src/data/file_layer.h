#pragma once
// The file layer every game file is read through. A path is served either
// by a member of the game's archives or by a plain file; callers get one
// kind of handle for both.
//
// This unit holds the plain half and the seam for the archive half: an
// archive layer installs its opener with setArchiveStreamOpener and the
// layer asks it first (priority 0) or after the plain file (other values).

#include <cstdint>
#include <memory>
#include <string>

// One open file, wherever its bytes come from.
class FileStream {
 public:
  virtual ~FileStream() = default;
  // Reads up to `byteCount` bytes; returns how many were read (0 at the
  // end, which also sets the end flag).
  virtual int64_t read(void* buffer, int64_t byteCount) = 0;
  // origin 0 start, 1 current, 2 end; the result is clamped to [0, size]
  // and clears the end flag. 0, or -1 for an unknown origin.
  virtual int seek(int64_t offset, int origin) = 0;
  virtual int64_t tell() const = 0;
  virtual int64_t size() const = 0;
  virtual bool atEnd() const = 0;
  virtual bool isArchiveMember() const { return false; }
};

// A plain file of the game folder, found through the platform's resolver;
// null when it does not exist or cannot be read.
std::unique_ptr<FileStream> openPlainFileStream(const std::string& path);

// The archive half: returns the member stream for a path, or null when no
// archive serves it. Null opener (the default) means plain files only.
using ArchiveStreamOpener = std::unique_ptr<FileStream> (*)(const std::string& path);
void setArchiveStreamOpener(ArchiveStreamOpener opener);
// 0: archive member first, then plain file; other values: the reverse.
void setArchivePriority(int priority);

// Opens through the archive half and the plain half in priority order.
std::unique_ptr<FileStream> openFileStream(const std::string& path);

// A file handle for `path` (UTF-8), or 0 when the file cannot be opened.
// The asynchronous flag exists for the original signature and is ignored.
// Closing is kitReleaseHandle.
int32_t fileOpen(const std::string& path, const void* asynchronous = nullptr);
// Bytes read (fewer at the end, 0 after it), -1 for an invalid handle.
int64_t fileRead(void* buffer, int64_t byteCount, int32_t handle);
// The file's size, -1 when it cannot be opened.
int64_t fileSize(const std::string& path);
// The stream behind a live file handle, null otherwise.
FileStream* fileStreamOf(int32_t handle);
