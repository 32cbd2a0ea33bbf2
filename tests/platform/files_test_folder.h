/*
 * Each instance makes a fresh folder under /tmp with mkdtemp and builds files, folders and
 * symbolic links in it by relative path, every path formed by appending to the folder path, which
 * ends with a slash.
 */
#pragma once
// A temporary folder for file tests, removed with everything in it.

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

class TestFolder {
 public:
  TestFolder() {
    char name[] = "/tmp/kova_files_XXXXXX";
    if (::mkdtemp(name)) path_ = std::string(name) + "/";
  }
  // FTW_DEPTH visits contents before their folder so remove() finds each folder empty; FTW_PHYS
  // removes symbolic links themselves rather than following them.
  ~TestFolder() {
    if (path_.empty()) return;
    ::nftw(path_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); },
           16, FTW_DEPTH | FTW_PHYS);
  }
  // Not copyable, since each copy's destructor would remove the same tree.
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // Absolute path of the folder, ending with "/".
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + relative; }

  void folder(const std::string& relative) const { ::mkdir((path_ + relative).c_str(), 0755); }
  // Creates or truncates the file and writes the contents as raw bytes.
  void file(const std::string& relative, const std::string& contents = "") const {
    std::ofstream(path_ + relative, std::ios::binary) << contents;
  }
  void link(const std::string& relative, const std::string& target) const {
    (void)::symlink(target.c_str(), (path_ + relative).c_str());
  }

 private:
  std::string path_;
};
