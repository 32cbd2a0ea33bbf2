/*
 * Tests on picture source names: ASCII-only upper-casing for case-blind comparisons, a
 * movie-extension test, a loop-marker test on the full path, and a data-folder containment test.
 */
#include "pictures/picture_names.h"

#include "core/globals.h"
#include "core/path_helpers.h"
#include "platform/file_paths.h"

std::string upperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool isMovieFileName(const std::string& name) {
  const size_t n = name.size();
  if (n < 4 || name[n - 4] != '.') return false;
  // Only the last three bytes are compared, so "clip.mp4" and "CLIP.Mp4" both pass.
  const std::string tail = upperAscii(name.substr(n - 3));
  return tail == "AVI" || tail == "MP4" || tail == "MPG" || tail == "OGV";
}

bool isLoopingMovieName(const std::string& fullPath) {
  return fullPath.find("_loop.") != std::string::npos || fullPath.find("_LOOP.") != std::string::npos;
}

bool staysInDataFolder(const std::string& name) {
  if (!isSafeGamePath(name)) return false;
  // When the data path is not a folder, any name that passes the path check is accepted.
  return !kitIsFolder(dataPath) || kitIsInsideFolder(dataPath, name);
}
