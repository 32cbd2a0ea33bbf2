#pragma once
// Plain files on disk: read streams named by kit handles, whole-file reads,
// and writes that never leave a half-written file behind.
//
// Paths go through kitResolvePath (any letter case, "\" separators, relative
// to the kit's current directory). Sizes and positions are 64-bit.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum KitSeekOrigin : int { KitSeekStart = 0, KitSeekCurrent = 1, KitSeekEnd = 2 };

// Opens an existing regular file for reading. Returns a handle of type
// KitHandleType::File, or -1. The size is taken at open; reads never go
// beyond it.
int32_t kitPlatformFileOpen(const std::string& path);

// kitPlatformFileOpen for `path` that the caller has just put through
// kitResolvePath (`resolved`), without resolving it again; while a queued
// write is pending, the path is waited for and resolved anew.
int32_t kitPlatformFileOpenResolved(const std::string& path, const std::string& resolved);

// Reads up to elementCount whole elements of elementSize bytes; returns the
// number of whole elements read (fewer at the end, 0 after it, which sets
// the end flag), or -1 for an invalid handle.
int64_t kitPlatformFileRead(void* buffer, uint64_t elementSize, uint64_t elementCount,
                            int32_t file);

// Reads up to `byteCount` bytes from `offset` (cut at the size taken at
// open) without using or moving the position, so several threads may read
// one file at once. Returns the bytes read: fewer when the file ends
// early or a read fails part-way, -1 for an invalid handle.
int64_t kitPlatformFileReadAt(int32_t file, void* buffer, uint64_t byteCount, uint64_t offset);

// Moves the position (origin KitSeekStart, KitSeekCurrent or KitSeekEnd),
// clamped to [0, size]; clears the end flag. 0, or -1 for a bad handle or
// origin.
int kitPlatformFileSeek(int32_t file, int64_t offset, int origin);

// The position, or -1 for an invalid handle.
int64_t kitPlatformFileTell(int32_t file);
// The size taken at open, or -1 for an invalid handle.
int64_t kitPlatformFileSize(int32_t file);
// -1 when the last read stopped at the end (or the handle is invalid), else 0.
int kitPlatformFileEof(int32_t file);
// 1: no read is pending (reads always complete before they return);
// -1 for an invalid handle.
int kitPlatformFileIdle(int32_t file);
// Closes a file handle: 0, or -1 when it is not a live file handle.
int kitPlatformFileClose(int32_t file);

// What one stat tells of a file, links followed: which file it is and
// when it last changed. Equal stamps taken at two times mean the same file
// unchanged, unless it was written within one tick of the file system's
// clock (see kitFileStampSettled) or by this program (kitFileChanges).
struct KitFileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = -1;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  bool folder = false;
  bool operator==(const KitFileStamp&) const = default;
};
// False when the resolved path names neither a regular file nor a folder.
// A folder's times move when a name in it comes, goes or changes.
bool kitFileStampOf(const std::string& resolvedPath, KitFileStamp& stamp);
// Whether the file's last change lies far enough in the past that a later
// one must give a different stamp, however coarse the steps the file
// system keeps its times in (whole seconds on some).
bool kitFileStampSettled(const KitFileStamp& stamp);

// Reads a whole file. False (and an empty vector) when it cannot be opened
// or read to its end.
bool kitReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

// A small regular file read as it is now, without waiting for queued writes
// and without blocking on what is no regular file (a pipe with no writer,
// a device), which a user may name in its place: `missing` when there is
// none; `refused` when it is no regular file, holds more than `most` bytes
// (or grew past its size meanwhile) or cannot be read.
enum class KitSmallFileRead { read, missing, refused };
struct KitSmallFile {
  KitSmallFileRead result = KitSmallFileRead::refused;
  std::string bytes;
  unsigned mode = 0;  // the permission bits
};
KitSmallFile kitReadSmallRegularFile(const std::string& path, size_t most);

// Writes a file so that either the new contents or the old file remain:
// a temporary file in the same folder is written, every write checked,
// flushed to disk and renamed over the old one. False on any failure, and
// then the old file is untouched and no temporary file is left (memory
// that runs out part-way throws, and leaves none either). A signal's end
// at once removes the temporary of a write it cuts (end_signals.h).
// A write that was killed otherwise leaves its temporary file behind; the
// next safe write into that folder removes such leftovers (temporary files
// of this naming only, untouched for a minute). Writes queued for the same
// path (queued_writes.h) land first. On failure `error`, when given, holds
// the system's error number of the step that failed (ENOSPC when the disk
// is full, say; 0 after a success), so the caller can tell the user the
// true cause.
bool kitWriteFileSafely(const std::string& path, std::span<const uint8_t> bytes, int* error = nullptr);

// The same for a path kitResolvePath has resolved already, without waiting
// for queued writes: what the writer thread of queued writes runs.
bool kitWriteResolvedFileSafely(const std::string& target, std::span<const uint8_t> bytes, int* error = nullptr);

// Where a safe write can be stopped part-way, for tests that show a stop at
// any step leaves the old file or the new one: after the bytes are written,
// before they are synced, before the rename, after it.
enum class SafeWriteStep { written, beforeSync, beforeRename, renamed };
// goOn; fail: the step fails as a disk error would (cleaned up, false),
// its error the number the hook left in errno (EIO when it left none);
// abandon: the write ends there as a killed process would leave it.
enum class SafeWriteHookAnswer { goOn, fail, abandon };
using SafeWriteHook = SafeWriteHookAnswer (*)(SafeWriteStep step, const std::string& target);
// Called on the thread that writes; null removes it.
void kitSetSafeWriteHook(SafeWriteHook hook);

// The hidden temporary name kitWriteFileSafely writes `name` under first,
// "XXXXXX" standing for six random letters and digits.
std::string kitSafeWriteTemporaryPattern(const std::string& name);
// A fresh path of that pattern beside `target`, its six characters drawn
// anew at each call.
std::string kitSafeWriteTemporaryName(const std::string& target);

// Writes bytes to a regular file, never through a link at its name: a link
// there is refused whatever it points at, so a game cannot plant one that
// sends a log elsewhere. A missing file is created; `append` adds to it,
// otherwise its old contents go. False when it cannot be opened or written.
bool kitWriteFileNoFollow(const std::string& path, std::span<const uint8_t> bytes, bool append);

// Creates every missing folder of a folder path (existing ones in any letter
// case are used as they are). True when the whole folder exists afterwards.
bool kitCreateFolders(const std::string& folder);
