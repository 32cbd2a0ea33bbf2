#pragma once
// The images pictures loaded from files and capture keywords, one row per
// source name and division pair, held as parallel column lists indexed by
// row. Pictures with the same source and divisions share a row's graph and
// cells. Names that pictures gave up wait as release candidates until the
// once-per-frame release pass drops the rows no picture shows any more.
//
// A keyword row ("<SCREENSHOT>", "<MAP_SCREENSHOT>") only refers to the
// capture graph of systemState, which captureScreen releases itself: every
// release here drops such a row's cells and never its graph.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One row, as loadPictureSource builds it before appending.
struct PictureImageEntry {
  std::string imageName;
  int32_t divisionsX = 0;  // as requested: part of the key
  int32_t divisionsY = 0;
  int32_t graph = -1;
  std::vector<int32_t> cells;
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t kind = 0;  // bit 0 movie file name, bit 1 looping movie
  // The divisions the cells were cut with: 1 x 1 when the request exceeded
  // the image, so a picture taking the row never has more divisions than
  // cells.
  int32_t cutDivisionsX = 0;
  int32_t cutDivisionsY = 0;
  // 0 for a keyword row, whose graph belongs to systemState.
  uint8_t ownsGraph = 1;
};

struct PictureImageCache {
  std::vector<std::string> imageName;
  std::vector<int32_t> divisionsX;
  std::vector<int32_t> divisionsY;
  std::vector<int32_t> graph;
  std::vector<std::vector<int32_t>> cells;
  std::vector<int32_t> imageWidth;
  std::vector<int32_t> imageHeight;
  std::vector<int32_t> cellWidth;
  std::vector<int32_t> cellHeight;
  std::vector<int32_t> kind;
  std::vector<int32_t> cutDivisionsX;
  std::vector<int32_t> cutDivisionsY;
  std::vector<uint8_t> ownsGraph;

  size_t rowCount() const { return imageName.size(); }
  // The first row with this exact name and these requested divisions, or -1.
  int32_t findRow(const std::string& name, int32_t wantedX, int32_t wantedY) const;
  PictureImageEntry row(size_t index) const;
  void appendRow(PictureImageEntry entry);
  // Releases the row's cells, then its graph when it owns it, and removes
  // the row; later rows move up.
  void releaseRow(size_t index);
};

extern PictureImageCache pictureImageCache;
// Names some picture gave up since the last release pass (value always 1),
// and the number of the picture that gave each up most recently.
extern std::map<std::string, int32_t> releaseCandidates;
extern std::map<std::string, int32_t> releaseCandidateNumbers;

// The release pass: drops every row of each candidate name that no picture
// (other than the one that gave it up) shows, then empties both maps.
void releaseUnusedPictureImages();
// Drops every row of the name, ignoring ASCII case, and loads every picture
// showing it again (so a new capture reaches all of them). Always true.
bool releasePictureImage(const std::string& name);
// Releases every row; the candidate maps stay.
void clearPictureImageCache();
