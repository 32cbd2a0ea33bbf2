/*
 * Turns a prefix and slot into a save file's name and full path, refusing names that would leave
 * the game folder, and moves unusable saves aside under a new name without ever overwriting a
 * file.
 */
#include "state/save_file_names.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/globals.h"
#include "core/path_helpers.h"
#include "data/format_constants.h"
#include "platform/file_paths.h"

std::string saveFileName(const std::string& prefix, int32_t slot) {
  if (slot == 0) return prefix;
  char number[16];
  // "%.2i" pads to at least two digits: slot 3 gives "Save/SaveData03.sav" and slot 123 gives
  // "Save/SaveData123.sav".
  std::snprintf(number, sizeof number, "%.2i", slot);
  return prefix + number + ".sav";
}

bool saveFilePath(const std::string& prefix, int32_t slot, std::string& path) {
  path.clear();
  const std::string name = saveFileName(prefix, slot);
  if (name.empty() || !isSafeGamePath(name, 1)) return false;
  path = exeFolder + name;
  return true;
}

namespace {

// A rename that fails instead of replacing an existing target.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These errors mean the flag itself is unsupported; any other error, such as an existing target,
  // fails here.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link cannot replace either.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

std::string renameUnusableSaveFile(const std::string& path, const std::string& suffix) {
  std::error_code error;
  // The rename works on the resolved path, while the returned name keeps the caller's spelling.
  const std::string real = kitResolvePath(path);
  if (!std::filesystem::is_regular_file(real, error)) return {};
  std::string target = real + suffix;
  std::string shown = path + suffix;
  for (int attempt = 0; attempt < format::kBrokenRenameTries; ++attempt) {
    if (renameWithoutReplacing(real, target)) {
      kitForgetPathCache();
      return shown;
    }
    // For example, when ".broken" is taken, the next tries are ".brokenx" and then ".brokenxx".
    target += "x";
    shown += "x";
  }
  return {};
}
