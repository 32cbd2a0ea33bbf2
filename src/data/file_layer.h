#pragma once
// The file layer every game file is read through. A path is served either
// by a member of the game's archives or by a plain file; callers get one
// kind of handle for both.
//
// Plain paths go through the platform's resolver (any letter case, "\"
// separators), so files open with their own case; archive members compare
// upper-cased names. Which half is asked first is the priority setting: with
// 0 the archive member wins and a member missing from its archive falls back
// to the plain file; with any other value the plain file wins and a missing
// plain file falls back to the archive.
//
// Archives are off until start-up switches them on (setUseArchives), so
// tools and tests read plain files unless they ask otherwise.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_search.h"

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
  // Whether readAt serves; streams that cannot are read in order.
  virtual bool readsAtOffsets() const { return false; }
  // Up to `byteCount` bytes from `offset` (fewer when the file ends first
  // or a read fails), leaving the position alone; safe on several threads
  // at once. -1 when the stream does not read so.
  virtual int64_t readAt(void* /*buffer*/, int64_t /*byteCount*/, int64_t /*offset*/) { return -1; }
};

// A plain file of the game folder, found through the platform's resolver;
// null when it does not exist or cannot be read, or when it lies below the
// game folder but outside it once links are followed.
std::unique_ptr<FileStream> openPlainFileStream(const std::string& path);

// The archive half: returns the member stream for a path, or null when no
// archive serves it. Null opener (the default) means plain files only.
// setUseArchives installs the game's archives here; a test may install its
// own opener instead, which setUseArchives then leaves alone.
using ArchiveStreamOpener = std::unique_ptr<FileStream> (*)(const std::string& path);
void setArchiveStreamOpener(ArchiveStreamOpener opener);
// 0: archive member first, then plain file; other values: the reverse.
void setArchivePriority(int priority);
int archivePriority();

// Nonzero: opens and folder searches consult the game's archives (the
// reader's settings: game folder, extension, key string); 0: plain files
// only. Off at program start.
void setUseArchives(int flag);
bool usingArchives();
// Whether any archive half (the game's or a test's) may serve a path.
bool archivesMayServe();
// Whether a read of `path` may get something other than the plain file:
// an opener a test installed, or an archive of the game's along the path
// (the start-up switches the game's archives on whether or not it has any).
bool archiveMayServePath(const std::string& path);
// Whether only the game's own archives may serve reads (no opener a test
// installed).
bool onlyGameArchivesMayServe();
// The member stream of the archive that `path` maps to, or null (no archive
// along the path, or the member is not in it). What setUseArchives installs.
std::unique_ptr<FileStream> openArchiveFileStream(const std::string& path);

// Opens through the archive half and the plain half in priority order.
std::unique_ptr<FileStream> openFileStream(const std::string& path);

// At most this many file handles are open at once; the next open fails
// (with a log line) until one is released.
inline constexpr int kMaxOpenFiles = 0x8000;

// A file handle for `path` (UTF-8), or 0 when the file cannot be opened.
// The asynchronous flag exists for the original signature and is ignored.
// Closing is kitReleaseHandle.
int32_t fileOpen(const std::string& path, const void* asynchronous = nullptr);
// Bytes read (fewer at the end, 0 after it), -1 for an invalid handle.
int64_t fileRead(void* buffer, int64_t byteCount, int32_t handle);
// The file's size, -1 when it cannot be opened. When the same path is the
// file this thread opened last and its handle is still open, the open
// file answers without opening the path again.
int64_t fileSize(const std::string& path);
// The size of an open file, -1 for an invalid handle.
int64_t fileSizeOf(int32_t handle);
// The stream behind a live file handle, null otherwise.
FileStream* fileStreamOf(int32_t handle);
// For the decoders, which move about in their files. origin 0 start,
// 1 current, 2 end; the position is clamped to the file. 0, or -1 for an
// invalid handle or origin.
int fileSeek(int32_t handle, int64_t offset, int origin);
// The position, -1 for an invalid handle.
int64_t fileTell(int32_t handle);
// -1 when the last read stopped at the end (or the handle is invalid, as
// the platform answers), else 0.
int fileEof(int32_t handle);
// 1 archive member, 0 plain file, -1 invalid handle.
int fileIsArchiveMember(int32_t handle);
int countOpenFiles();

// A whole file through the layer (what the image loader reads with). False,
// and `bytes` empty, when it cannot be opened or read to its end, or is
// larger than 2 GiB.
bool fileReadWhole(const std::string& path, std::vector<uint8_t>& bytes);

// Folder search through the layer: when an archive lies along the pattern's
// path only that archive is searched (the priority is not consulted), else
// the plain folder. The search handle with `info` holding the first match,
// or -1 when nothing matches. Names come as stored, in UTF-8.
int32_t fileFindFirst(const std::string& pathPattern, KitFindData& info);
// 0 with the next match, -1 at the end or for an invalid search.
int fileFindNext(int32_t search, KitFindData& info);
// 0, or -1 when it is not a live search. kitReleaseHandle does the same.
int fileFindClose(int32_t search);
