#pragma once
// Changing a game file behind the reader's back: new bytes in the same
// file (same inode), its modification time put back, as a tool that keeps
// times would leave it. Only the change time then tells the two apart.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"

enum class RewriteBy { anotherProgram, thisProgram };

inline void rewriteKeepingTime(const std::string& path, const std::vector<uint8_t>& bytes, RewriteBy by) {
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0) << path;
  if (by == RewriteBy::thisProgram) {
    ASSERT_TRUE(kitWriteFileNoFollow(path, std::span<const uint8_t>(bytes), false));
  } else {
    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// Long enough after a file's last change that a reader may keep what it
// read from it: a whole step of the file system's clock, which for test
// folders on one that keeps whole seconds (a new file's time without a
// fraction tells it) is two seconds.
inline void letFilesSettle() {
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  const std::string probe = std::filesystem::temp_directory_path().string() + "/kova_settle_probe_" +
                            std::to_string(::getpid());
  std::ofstream(probe) << "probe";
  struct stat made;
  const bool wholeSeconds = ::stat(probe.c_str(), &made) == 0 && made.st_mtim.tv_nsec == 0;
  std::remove(probe.c_str());
  if (wholeSeconds) std::this_thread::sleep_for(std::chrono::milliseconds(2100));
}

// Until `path`'s stamp is trusted by kept reads (5 s at most).
inline void waitUntilSettled(const std::string& path) {
  for (int i = 0; i < 100; ++i) {
    KitFileStamp stamp;
    if (kitFileStampOf(path, stamp) && kitFileStampSettled(stamp)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}
