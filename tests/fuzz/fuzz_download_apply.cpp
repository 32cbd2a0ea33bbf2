#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "builder/fuzz_seeds.h"
#include "core/globals.h"
#include "fuzz_game.h"
#include "fuzz_targets.h"
#include "net/net_download_apply.h"
#include "platform/file_paths.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxTreeEntries = 256;
constexpr size_t kMaxTreeDepth = 24;

struct TreeInput {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool done() const { return at >= size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  std::string bytes(size_t count) {
    count = std::min(count, size - std::min(at, size));
    std::string read(reinterpret_cast<const char*>(data) + at, count);
    at += count;
    return read;
  }
};

// A name the tree can hold as one entry: no separators, no terminators and
// never "." or "..", which would leave the folder being built.
std::string entryName(std::string name) {
  for (char& c : name)
    if (c == '/' || c == '\0') c = '_';
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  return name;
}

// Every file below `folder` with its bytes (links as their targets).
std::map<std::string, std::string> treeContents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const fs::path relative = fs::relative(it->path(), folder, error);
    if (it->is_symlink(error)) {
      contents[relative.string()] = "-> " + fs::read_symlink(it->path(), error).string();
    } else if (it->is_regular_file(error)) {
      std::ifstream in(it->path(), std::ios::binary);
      contents[relative.string()] = std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      contents[relative.string()] = "<folder>";
    }
  }
  return contents;
}

}  // namespace

// The downloaded tree and the game's own data folder are built from the
// records, with links pointing at a folder beside the game; applying the
// download must leave that folder exactly as it was.
bool fuzzDownloadApply(const uint8_t* data, size_t size) {
  FuzzGame game;
  static const fs::path root = FuzzGame::scratchFolder() + "download";
  std::error_code ignored;
  fs::remove_all(root, ignored);
  const fs::path gameData = root / "game" / "Data";
  const fs::path downloaded = gameData / "_NetDownloadData";
  const fs::path outside = root / "outside";
  fs::create_directories(gameData, ignored);
  fs::create_directories(outside / "folder", ignored);
  std::ofstream(outside / "kept.txt") << "kept";
  std::ofstream(outside / "folder" / "deep.txt") << "deep";

  TreeInput in{data, size};
  fs::path top = downloaded;
  fs::path current = top;
  size_t depth = 0;
  for (size_t n = 0; n < kMaxTreeEntries && !in.done(); ++n) {
    const auto op = static_cast<FuzzTreeOp>(in.byte() % 8);
    const std::string name = entryName(in.bytes(in.byte()));
    switch (op) {
      case FuzzTreeOp::folder:
        if (depth == kMaxTreeDepth) break;
        fs::create_directories(current / name, ignored);
        if (fs::is_directory(fs::symlink_status(current / name, ignored))) {
          current /= name;
          ++depth;
        }
        break;
      case FuzzTreeOp::up:
        if (depth > 0) {
          current = current.parent_path();
          --depth;
        }
        break;
      case FuzzTreeOp::link:
        fs::create_directories(current, ignored);
        fs::create_symlink(name.size() % 2 ? outside / "kept.txt" : outside / "folder", current / name, ignored);
        break;
      case FuzzTreeOp::downloadTree:
      case FuzzTreeOp::gameTree:
        top = op == FuzzTreeOp::gameTree ? gameData : downloaded;
        current = top;
        depth = 0;
        break;
      default: {
        const uint8_t low = in.byte();
        const std::string bytes = in.bytes(low | size_t{in.byte()} << 8);
        fs::create_directories(current, ignored);
        std::ofstream(current / name, std::ios::binary) << bytes;
        break;
      }
    }
  }

  const bool hadDownload = fs::is_directory(fs::symlink_status(downloaded, ignored));
  const std::map<std::string, std::string> outsideBefore = treeContents(outside);
  dataPath = (root / "game").string() + "/Data/";
  exeFolder = (root / "game").string() + "/";
  kitForgetPathCache();
  applyNetDownload();
  // A move that reached through a link out of the game folder is a fault
  // however the bytes look.
  if (treeContents(outside) != outsideBefore) std::abort();
  fs::remove_all(root, ignored);
  kitForgetPathCache();
  return hadDownload;
}
