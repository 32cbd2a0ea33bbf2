#pragma once
// The one way a picture gets its graph and cells from a source name: a
// file of the data folder (image or movie) or a capture keyword
// ("<SCREENSHOT>", "<MAP_SCREENSHOT>"). Loads go through the picture image
// cache, so a second picture of the same source and divisions reads no file
// and shares the first one's graphs (for a movie, its playback).
//
// Source names come from scripts and save files: a name that would leave
// the game folder opens nothing and is reported like a missing file.

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/picture.h"
#include "pictures/picture_names.h"

// The source name that shows the last screen capture instead of a file.
inline constexpr char kScreenshotKeyword[] = "<SCREENSHOT>";

// True: the picture holds the source's graph and cells. False: the file is
// missing, refused or no image, or the name is a "<" name that is no
// capture keyword; the picture and the cache are then unchanged.
bool loadPictureSource(Picture& picture, int32_t divisionsX, int32_t divisionsY, const std::string& sourceName);

// While one lives, a file that made no graph is neither opened nor reported
// again: one command may show a range of up to 32,767 pictures from it.
class FailedSourceMemo {
 public:
  FailedSourceMemo();
  ~FailedSourceMemo();
  FailedSourceMemo(const FailedSourceMemo&) = delete;
  FailedSourceMemo& operator=(const FailedSourceMemo&) = delete;

 private:
  bool outermost_ = false;
};

// A private, uncached graph of the same file with its own cells, for the
// picture filters, which own and release it. No keywords, no movie start.
bool loadPictureSourceCopy(Picture& picture, int32_t divisionsX, int32_t divisionsY, const std::string& sourceName);

// A picture with a cut region draws only the region: after its image was
// loaded anew its cell (and start cell) is no larger than the region.
void keepCellWithinCut(Picture& picture);

// The cells of a graph, row by row from the top-left: across x down cells
// of cellWidth x cellHeight pixels; none when a count is 0 or less.
std::vector<int32_t> cutGraphCells(int32_t graph, int64_t across, int64_t down, int32_t cellWidth, int32_t cellHeight);

// The capture graph of systemState a keyword names: "<SCREENSHOT>" the
// whole screen, "<MAP_SCREENSHOT>" the map layer; null for any other name.
const int32_t* captureGraphOfKeyword(const std::string& sourceName);

// The kit volume (0..10000) of a movie at `percent` of full volume:
// 10000 - trunc((100 - percent)^3) / 100; above 100 % it exceeds 10000.
int32_t movieKitVolume(int32_t percent);
