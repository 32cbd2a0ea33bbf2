/*
 * Moves a downloaded file tree into the game's data folder. applyNetDownload looks for the
 * "_NetDownloadData" folder, trims the data path's trailing slash and hands both paths to
 * moveFolderTree. moveFolderTree works one folder level at a time and recurses into subfolders. It
 * renames each regular file, falling back to copy then remove when the rename fails. Afterwards
 * the staging folder is removed, which succeeds only once it is empty, and kitNoteFileChange is
 * called.
 */
#include "net/net_download_apply.h"

#include <filesystem>
#include <system_error>

#include "core/globals.h"
#include "platform/file_paths.h"

namespace fs = std::filesystem;

bool moveFolderTree(const std::string& source, const std::string& target) {
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(source, error))) return false;
  // fs::equivalent yields false when the target does not exist yet, so only a source and target
  // that are really the same folder stop the move here.
  if (fs::equivalent(source, target, error)) return false;
  // The error from creating the folder is not checked; the next line accepts a folder that already
  // existed and rejects a file of that name.
  fs::create_directory(target, error);
  if (!fs::is_directory(fs::symlink_status(target, error))) return false;

  fs::directory_iterator entries(source, error);
  if (error) return false;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // symlink_status does not follow links, so a link is neither a directory nor a regular file
    // here and is left in the source.
    const fs::file_status status = entry.symlink_status(error);
    if (error) return false;
    const std::string from = (fs::path(source) / name).string();
    const std::string to = (fs::path(target) / name).string();
    if (fs::is_directory(status)) {
      if (!moveFolderTree(from, to)) return false;
      fs::remove(from, error);  // stays while a dot entry is left in it
    } else if (fs::is_regular_file(status)) {
      // A folder where the file should go is never replaced.
      if (fs::is_directory(fs::symlink_status(to, error))) return false;
      // std::filesystem::rename replaces an existing file at `to`; it can fail, for example across
      // devices, and then the copy below is tried instead.
      fs::rename(from, to, error);
      if (error) {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
        if (error) return false;
        // A failed removal is not checked: the copy is already in place, and only the source file
        // stays behind.
        fs::remove(from, error);
      }
    }
  }
  return true;
}

void applyNetDownload() {
  const std::string folder = dataPath + "_NetDownloadData";
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(folder, error))) return;
  std::string dataFolder = dataPath;
  // A data path ending in '/' would otherwise give the folder name with a trailing slash.
  if (!dataFolder.empty() && dataFolder.back() == '/') dataFolder.pop_back();
  // The result is ignored. A move that stops early leaves its remaining entries in the staging
  // folder, so the remove below fails and the folder stays.
  moveFolderTree(folder, dataFolder);
  fs::remove(folder, error);
  kitNoteFileChange();
}
