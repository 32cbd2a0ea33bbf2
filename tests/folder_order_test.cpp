// The source folders stand in one order from the ground up, and every
// #include "..." of a file under src/<folder>/ names its own folder or one
// below it. The check reads the sources as they stand in the repository.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 11> kFolderOrder = {
    "platform", "i18n", "core", "data", "state", "media", "interpreter", "world", "pictures", "net", "app"};

// The folder's place in the order; -1 for a name that is not one of them.
int folderRank(std::string_view folder) {
  const auto at = std::find(kFolderOrder.begin(), kFolderOrder.end(), folder);
  return at == kFolderOrder.end() ? -1 : static_cast<int>(at - kFolderOrder.begin());
}

// The quoted include of a source line, or empty.
std::string quotedInclude(const std::string& line) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return {};
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return {};
  const size_t open = line.find_first_not_of(" \t", at + 7);
  if (open == std::string::npos || line[open] != '"') return {};
  const size_t close = line.find('"', open + 1);
  return close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
}

// What is wrong with a file of `folder` including `included`; empty when
// nothing is. An include without a folder names a file beside it.
std::string includeFault(std::string_view folder, const std::string& included) {
  const size_t slash = included.find('/');
  if (slash == std::string::npos) return {};
  const std::string first = included.substr(0, slash);
  const int rank = folderRank(first);
  if (rank < 0) return "names no folder of the order";
  if (rank > folderRank(folder)) return "points up, to " + first + "/";
  return {};
}

// Every fault under `sourceRoot` (src/), one line each: file, line, include, why.
std::vector<std::string> folderOrderFaults(const fs::path& sourceRoot) {
  std::vector<std::string> faults;
  for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), sourceRoot);
    const std::string folder = relative.begin()->string();
    // Files at the top (the program's entry point) stand above every folder.
    if (std::next(relative.begin()) == relative.end()) continue;
    if (folderRank(folder) < 0) {
      faults.push_back(relative.string() + ": the folder " + folder + " is not in the order");
      continue;
    }
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::string included = quotedInclude(line);
      if (included.empty()) continue;
      const std::string fault = includeFault(folder, included);
      if (!fault.empty())
        faults.push_back(relative.string() + ":" + std::to_string(number) + ": \"" + included + "\" " + fault);
    }
  }
  std::sort(faults.begin(), faults.end());
  return faults;
}

TEST(FolderOrder, AnIncludeNamesItsOwnFolderOrOneBelow) {
  struct Case {
    const char* line;
    const char* folder;
    bool fault;
  } const cases[] = {
      {"#include \"platform/files.h\"", "app", false},
      {"#include \"world/map_change.h\"", "world", false},
      {"#include \"app/shutdown.h\"", "world", true},
      {"  #  include \"net/download.h\"  // aside", "app", false},
      {"#include \"pictures/pictures.h\"", "net", false},
      {"#include \"core/globals.h\"", "platform", true},
      {"#include \"builder/demo_game.h\"", "app", true},
      {"#include \"../app/shutdown.h\"", "core", true},
      {"#include \"beside.h\"", "media", false},
      {"#include <SDL.h>", "platform", false},
      {"// #include \"app/shutdown.h\"", "platform", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + ": " + c.line);
    EXPECT_EQ(!includeFault(c.folder, quotedInclude(c.line)).empty(), c.fault);
  }
}

TEST(FolderOrder, TheSourcesKeepTheOrder) {
  const fs::path sources = fs::path(KOVA_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(sources)) << sources;
  const std::vector<std::string> faults = folderOrderFaults(sources);
  std::string said;
  for (const std::string& fault : faults) said += fault + "\n";
  EXPECT_TRUE(faults.empty()) << said;
}

}  // namespace
