#pragma once
// A real file system that keeps whole seconds: ext2 with 128-byte inodes in
// a small image file, loop-mounted for one test and unmounted by the
// destructor whatever the test does. Mounting needs root, a loop device and
// mkfs.ext2; without them `skipReason` says which is missing.

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class WholeSecondMount {
 public:
  WholeSecondMount() {
    if (::geteuid() != 0) {
      skipReason_ = "mounting a whole-second file system needs root";
      return;
    }
    if (std::system("command -v mkfs.ext2 > /dev/null 2>&1 && command -v mount > /dev/null 2>&1") != 0) {
      skipReason_ = "mkfs.ext2 or mount is not installed";
      return;
    }
    const std::string base = std::filesystem::temp_directory_path().string() + "/kova_whole_second_" +
                             std::to_string(::getpid());
    image_ = base + ".img";
    folder_ = base + "_mnt/";
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    const std::string make = "truncate -s 8M '" + image_ + "' && mkfs.ext2 -q -F -I 128 '" + image_ +
                             "' > /dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
      skipReason_ = "mkfs.ext2 could not make an image";
      return;
    }
    const std::string mount = "mount -o loop '" + image_ + "' '" + folder_ + "' > /dev/null 2>&1";
    if (std::system(mount.c_str()) != 0) {
      skipReason_ = "no loop device could be mounted here";
      return;
    }
    mounted_ = true;
  }
  ~WholeSecondMount() {
    if (mounted_ && ::umount2(folder_.c_str(), 0) != 0) ::umount2(folder_.c_str(), MNT_DETACH);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove(folder_, ignored);
    if (!image_.empty()) std::filesystem::remove(image_, ignored);
  }
  WholeSecondMount(const WholeSecondMount&) = delete;
  WholeSecondMount& operator=(const WholeSecondMount&) = delete;

  // Empty when mounted.
  const std::string& skipReason() const { return skipReason_; }
  // The mounted folder, ending with "/".
  const std::string& folder() const { return folder_; }

 private:
  std::string image_, folder_, skipReason_;
  bool mounted_ = false;
};
