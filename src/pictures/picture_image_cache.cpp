/*
 * Keeps the shared table of loaded picture images as parallel columns and releases its rows. Rows
 * are matched by exact name and requested divisions. Removing a row erases the same index from
 * every column through forEachColumn, so the columns stay aligned only while that helper names
 * each of them. The per-frame release pass walks the names pictures gave up, skips any name a
 * picture still shows and drops the rest. releasePictureImage instead drops a name at once,
 * ignoring ASCII case, and reloads every picture that showed it so each builds a new row.
 */
#include "pictures/picture_image_cache.h"

#include <utility>

#include "pictures/picture_filter.h"
#include "pictures/picture_list.h"
#include "pictures/picture_names.h"
#include "pictures/picture_sources.h"
#include "platform/handles.h"

PictureImageCache pictureImageCache;
std::map<std::string, int32_t> releaseCandidates;
std::map<std::string, int32_t> releaseCandidateNumbers;

// A linear scan comparing bytes, so the name is case-sensitive here, unlike releasePictureImage;
// two rows with the same name but other divisions are distinct entries.
int32_t PictureImageCache::findRow(const std::string& name, int32_t wantedX, int32_t wantedY) const {
  for (size_t i = 0; i < rowCount(); ++i) {
    if (imageName[i] == name && divisionsX[i] == wantedX && divisionsY[i] == wantedY) return static_cast<int32_t>(i);
  }
  return -1;
}

PictureImageEntry PictureImageCache::row(size_t i) const {
  return PictureImageEntry{imageName[i],  divisionsX[i],    divisionsY[i],    graph[i],         cells[i],
                           imageWidth[i], imageHeight[i],   cellWidth[i],     cellHeight[i],    kind[i],
                           cutDivisionsX[i], cutDivisionsY[i], ownsGraph[i]};
}

void PictureImageCache::appendRow(PictureImageEntry entry) {
  imageName.push_back(std::move(entry.imageName));
  divisionsX.push_back(entry.divisionsX);
  divisionsY.push_back(entry.divisionsY);
  graph.push_back(entry.graph);
  cells.push_back(std::move(entry.cells));
  imageWidth.push_back(entry.imageWidth);
  imageHeight.push_back(entry.imageHeight);
  cellWidth.push_back(entry.cellWidth);
  cellHeight.push_back(entry.cellHeight);
  kind.push_back(entry.kind);
  cutDivisionsX.push_back(entry.cutDivisionsX);
  cutDivisionsY.push_back(entry.cutDivisionsY);
  ownsGraph.push_back(entry.ownsGraph);
}

namespace {

template <class Visit>
void forEachColumn(PictureImageCache& cache, Visit visit) {
  visit(cache.imageName);
  visit(cache.divisionsX);
  visit(cache.divisionsY);
  visit(cache.graph);
  visit(cache.cells);
  visit(cache.imageWidth);
  visit(cache.imageHeight);
  visit(cache.cellWidth);
  visit(cache.cellHeight);
  visit(cache.kind);
  visit(cache.cutDivisionsX);
  visit(cache.cutDivisionsY);
  visit(cache.ownsGraph);
}

// Cells are released in every case; the graph only when the row owns it, because a keyword row's
// graph belongs to systemState.
void releaseRowHandles(const PictureImageCache& cache, size_t i) {
  for (int32_t cell : cache.cells[i]) kitReleaseHandle(cell);
  if (cache.ownsGraph[i]) kitReleaseHandle(cache.graph[i]);
}

// True when a picture other than the one that gave the name up shows it.
bool nameInUse(const std::string& name, const int32_t* givenUpBy) {
  for (const Picture& picture : pictureList.pictures) {
    if (givenUpBy && picture.number == *givenUpBy) continue;
    if (picture.sourceName == name) return true;
  }
  return false;
}

// Releases every row whose name passes the test, keeping the others' order.
template <class NameTest>
void releaseRowsWhere(NameTest matches) {
  // The index is not advanced after a release, since the erase moves the next row into the same
  // slot.
  for (size_t row = 0; row < pictureImageCache.rowCount();) {
    if (matches(pictureImageCache.imageName[row]))
      pictureImageCache.releaseRow(row);
    else
      ++row;
  }
}

void reloadShownImage(Picture& picture) {
  detachFilterCopy(picture);
  if (picture.isWindow) {
    // A window picture is loaded with 3 x 3 divisions, and the divisions it had are put back
    // afterwards so the reload leaves them unchanged.
    const int32_t keptX = picture.divisionsX, keptY = picture.divisionsY;
    loadPictureSource(picture, 3, 3, picture.sourceName);
    picture.divisionsX = keptX;
    picture.divisionsY = keptY;
  } else {
    loadPictureSource(picture, picture.divisionsX, picture.divisionsY, picture.sourceName);
  }
  // The load measured the whole new image; a cut picture still shows only
  // its region, as after a load from a save.
  keepCellWithinCut(picture);
  // A list whose copy the kit refused before gets another chance here.
  if (!picture.filters.empty()) reapplyPictureFilters(picture);
}

}  // namespace

void PictureImageCache::releaseRow(size_t i) {
  releaseRowHandles(*this, i);
  // Handles go first, while the row still exists; then every column loses the same index.
  forEachColumn(*this, [i](auto& column) { column.erase(column.begin() + static_cast<std::ptrdiff_t>(i)); });
}

void releaseUnusedPictureImages() {
  for (const auto& candidate : releaseCandidates) {
    const std::string& name = candidate.first;
    const auto number = releaseCandidateNumbers.find(name);
    // Without a recorded number, any picture showing the name keeps its rows; with one, the
    // picture that gave the name up does not count.
    if (nameInUse(name, number == releaseCandidateNumbers.end() ? nullptr : &number->second)) continue;
    releaseRowsWhere([&](const std::string& rowName) { return rowName == name; });
  }
  // Both maps are emptied even for names that were kept, so a kept name is only checked again once
  // some picture gives it up anew.
  releaseCandidates.clear();
  releaseCandidateNumbers.clear();
}

bool releasePictureImage(const std::string& name) {
  // Both sides are upper-cased, so "pic.png" and "PIC.PNG" name the same rows.
  const std::string wanted = upperAscii(name);
  releaseRowsWhere([&](const std::string& rowName) { return upperAscii(rowName) == wanted; });
  const FilterCopyReports oneReport;
  for (Picture& picture : pictureList.pictures) {
    // The reload runs after the rows were dropped, so loadPictureSource finds no row and loads the
    // image again.
    if (upperAscii(picture.sourceName) == wanted) reloadShownImage(picture);
  }
  return true;
}

void clearPictureImageCache() {
  // Handles of every row are released before the columns are cleared; the candidate maps are left
  // as they are.
  for (size_t row = 0; row < pictureImageCache.rowCount(); ++row) releaseRowHandles(pictureImageCache, row);
  forEachColumn(pictureImageCache, [](auto& column) { column.clear(); });
}
