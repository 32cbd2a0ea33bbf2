#pragma once
// A game folder of its own for a test: `exeFolder` and `dataPath` point
// into a fresh temporary folder, which is removed with everything in it at
// the end. `outside` is a sibling folder that must stay untouched.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/globals.h"
#include "platform/file_paths.h"

class TemporaryGameFolder {
 public:
  TemporaryGameFolder() {
    const std::string name = "kova_game_" + std::to_string(::getpid()) + "_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "game" / "Data");
    std::filesystem::create_directories(root_ / "outside");
    savedExeFolder_ = exeFolder;
    savedDataPath_ = dataPath;
    exeFolder = (root_ / "game").string() + "/";
    dataPath = exeFolder + "Data/";
    kitForgetPathCache();
  }
  ~TemporaryGameFolder() {
    exeFolder = savedExeFolder_;
    dataPath = savedDataPath_;
    kitForgetPathCache();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TemporaryGameFolder(const TemporaryGameFolder&) = delete;
  TemporaryGameFolder& operator=(const TemporaryGameFolder&) = delete;

  std::filesystem::path game() const { return root_ / "game"; }
  std::filesystem::path outside() const { return root_ / "outside"; }

  void put(const std::filesystem::path& path, const std::string& bytes) const {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    kitForgetPathCache();
  }
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Every entry below `folder`, as a count.
  static size_t entriesBelow(const std::filesystem::path& folder) {
    size_t count = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(folder); it != std::filesystem::recursive_directory_iterator(); ++it)
      ++count;
    return count;
  }

 private:
  std::filesystem::path root_;
  std::string savedExeFolder_;
  std::string savedDataPath_;
};
