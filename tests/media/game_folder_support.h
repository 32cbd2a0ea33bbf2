/*
 * Makes a throwaway game folder under /tmp with Data and Data/BasicData, and points the globals
 * exeFolder and dataPath at it for the object's lifetime. It writes PNG images through the kit's
 * graph calls, and raw files, into the data folder.
 */
#pragma once
// A temporary game folder whose data folder the graphics read from, and
// small PNG images written into it.

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "platform/capture.h"
#include "platform/graph.h"
#include "platform/handles.h"

class GameFolder {
 public:
  GameFolder() : savedExe_(exeFolder), savedData_(dataPath) {
    char name[] = "/tmp/kova_media_XXXXXX";
    // If mkdtemp fails, root_ stays empty and the destructor skips the removal.
    if (::mkdtemp(name)) root_ = std::string(name) + "/";
    ::mkdir((root_ + "Data").c_str(), 0755);
    ::mkdir((root_ + "Data/BasicData").c_str(), 0755);
    // The globals are repointed so graphics code reads from here; the destructor restores the
    // saved values first.
    exeFolder = root_;
    dataPath = root_ + "Data/";
  }
  ~GameFolder() {
    exeFolder = savedExe_;
    dataPath = savedData_;
    // nftw with FTW_DEPTH visits each entry before its folder, so remove can delete them in turn;
    // FTW_PHYS does not follow symbolic links.
    if (root_.empty()) return;
    ::nftw(root_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
           FTW_DEPTH | FTW_PHYS);
  }
  // No copies, so only one object restores the globals and deletes the folder.
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  // A PNG of w x h pixels in the data folder; `colour(x, y)` gives each pixel.
  template <class Colour>
  void png(const std::string& name, int w, int h, Colour colour) const {
    // The size_t cast comes before the multiply, so w * h is not computed in int.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = colour(x, y);
    // The pixels become a graph, which is saved as a PNG at dataPath + name and then released.
    const int32_t graph = kitCreateGraphFromPixels(pixels.data(), w, h, true);
    kitSaveGraphPng(graph, 0, 0, w, h, dataPath + name);
    kitReleaseHandle(graph);
  }
  void png(const std::string& name, int w, int h, uint32_t argb = 0xFF336699u) const {
    png(name, w, h, [argb](int, int) { return argb; });
  }
  void file(const std::string& name, const std::string& bytes) const {
    std::ofstream(dataPath + name, std::ios::binary) << bytes;
  }
  void remove(const std::string& name) const { ::remove((dataPath + name).c_str()); }

 private:
  std::string root_;
  std::string savedExe_, savedData_;
};
