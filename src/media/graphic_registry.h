#pragma once
// Images of the game loaded once and kept under their file names, each cut
// into equal cells (the frames of a character sheet, the tiles of a tileset).
// Character sprites, tilesets, panorama, fog and images placed in texts load
// through LoadGraphic and read the cell handles here each time they draw;
// window skins and icons cut their own graphs with loadSplitGraphic.
// Entries are never released one by one: the whole registry is emptied
// (title/reset pass, loads, map changes) or loaded again from the files
// after the screen changed.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct GraphicRegistry {
  // Names as the caller gave them, relative to the data folder, compared
  // byte for byte; the map's order is the reload's order.
  std::map<std::string, int32_t> indexByName;
  // Per entry: the whole image first, then its cells row by row. A cell the
  // kit refused is -1 (it draws nothing).
  std::vector<std::vector<int32_t>> cellHandles;
  std::vector<int32_t> columnCounts;
  std::vector<int32_t> rowCounts;
  // Images placed in texts that could not be loaded. Texts are drawn every
  // frame, so each is reported once and not tried again until the registry
  // is emptied.
  std::set<std::string> failedTextImages;
};

extern GraphicRegistry graphicRegistry;

// Registers the image `name` cut into cells: with splitMode 1, a and b are
// the cell width and height in pixels; otherwise the column and row counts
// (0 or below: the whole image only). True when registered now or before,
// or for the empty name; false after a reported failure (a missing file,
// one the kit cannot read, or a name leading outside the game folder).
bool LoadGraphic(int32_t a, int32_t b, int32_t splitMode, const std::string& name);

// The report of an image file that is not there, as LoadGraphic gives it.
void reportMissingGraphic(const std::string& name);

// Whether LoadGraphic takes `name`: relative, without "..", and inside the
// game folder also through links.
bool graphicNameInsideGameFolder(const std::string& name);

// Loads every registered image again from its file. Mode 0 refills each
// image in place (handles stay valid); mode 1 makes every handle anew
// (readers take handles from the registry each time); other modes only read
// the files. False at the first missing file, which is reported; the rest
// stay as they were.
bool ReLoadGraphic(int32_t mode);

// Releases every handle and empties the registry. Always true.
bool releaseAllGraphics();

// The whole image of `name`, or -1; nothing is registered, the caller owns
// every handle. With `cells` and a split other than 1 x 1, `cells` is
// emptied and filled with the whole image and its columns x rows cells;
// a split whose cells would be less than a pixel wide or high adds no
// cells, so the count asked for never outgrows the image.
// `quiet` keeps a missing file from being reported.
int32_t loadSplitGraphic(int32_t columns, int32_t rows, std::vector<int32_t>* cells, bool quiet,
                         const std::string& name);
