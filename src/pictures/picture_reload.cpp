#include "pictures/picture_reload.h"

#include <iterator>
#include <vector>

#include "core/globals.h"
#include "pictures/mask_screen_record.h"
#include "pictures/picture_filter.h"
#include "pictures/picture_image_cache.h"
#include "pictures/picture_list.h"
#include "pictures/picture_sources.h"
#include "platform/capture.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "state/system_state.h"

namespace {

// One handle that the reload replaced, with what stands for it now.
struct Replacement {
  int32_t oldGraph = -1;
  std::vector<int32_t> oldCells;
  int32_t newGraph = -1;
  std::vector<int32_t> newCells;
};

// Movie rows are left alone: a movie graph is no image to refill, and its
// playback is put back through the pictures' movie state instead.
void refillFileImages() {
  PictureImageCache& cache = pictureImageCache;
  for (size_t row = 0; row < cache.rowCount(); ++row) {
    if (!cache.ownsGraph[row] || (cache.kind[row] & 1)) continue;
    kitReloadGraph(dataPath + cache.imageName[row], cache.graph[row], 0);
  }
}

// The capture graph made again from its soft image. The old graph is
// released only once nothing will be pointed at it any more, so it is
// handed back for the end of the reload.
Replacement remakeCapture(const SoftImageHandle& image, int32_t& graph) {
  Replacement swap;
  swap.oldGraph = swap.newGraph = graph;
  if (image.get() == -1) return swap;
  const int32_t fresh = kitCreateGraphFromSoftImage(image.get());
  if (fresh == -1) return swap;
  graph = swap.newGraph = fresh;
  return swap;
}

// A keyword row taken over by the new capture graph: its old cells go, new
// ones are cut with the divisions the row was cut with.
Replacement repointKeywordRow(size_t row) {
  PictureImageCache& cache = pictureImageCache;
  Replacement swap;
  swap.oldGraph = cache.graph[row];
  swap.oldCells = cache.cells[row];
  const int32_t* capture = captureGraphOfKeyword(cache.imageName[row]);
  swap.newGraph = capture ? *capture : swap.oldGraph;
  if (swap.newGraph == swap.oldGraph) {
    swap.newCells = swap.oldCells;
    return swap;
  }
  for (int32_t cell : swap.oldCells) kitReleaseHandle(cell);
  int width = 0, height = 0;
  if (kitGetGraphSize(swap.newGraph, &width, &height) != 0) width = height = 0;
  const int64_t across = cache.cutDivisionsX[row], down = cache.cutDivisionsY[row];
  cache.imageWidth[row] = width;
  cache.imageHeight[row] = height;
  cache.cellWidth[row] = across > 0 ? static_cast<int32_t>(width / across) : 0;
  cache.cellHeight[row] = down > 0 ? static_cast<int32_t>(height / down) : 0;
  cache.graph[row] = swap.newGraph;
  cache.cells[row] = cutGraphCells(swap.newGraph, across, down, cache.cellWidth[row], cache.cellHeight[row]);
  swap.newCells = cache.cells[row];
  return swap;
}

// Points a picture's unfiltered image at what replaced it. A picture that
// held a capture through no row keeps its cells: they share the old
// capture's pixels, which outlive its handle.
void repointPicture(Picture& picture, const std::vector<Replacement>& swaps) {
  for (const Replacement& swap : swaps) {
    if (swap.oldGraph == swap.newGraph) continue;
    if (picture.previousGraphHandle == swap.oldGraph) picture.previousGraphHandle = swap.newGraph;
    if (picture.graphHandle != swap.oldGraph) continue;
    picture.graphHandle = swap.newGraph;
    if (!swap.oldCells.empty() && picture.cellHandles == swap.oldCells) picture.cellHandles = swap.newCells;
  }
}

}  // namespace

void reloadPictureGraphics(int32_t mode) {
  if (mode == 0 || mode == 1) refillFileImages();

  const Replacement captures[] = {remakeCapture(systemState.mapCaptureImage, systemState.mapCapture),
                                  remakeCapture(systemState.screenCaptureImage, systemState.screenCapture)};
  // Rows first, so a picture holding a row's graph takes the row's new
  // cells with it; the captures then catch pictures that hold one directly.
  std::vector<Replacement> swaps;
  PictureImageCache& cache = pictureImageCache;
  for (size_t row = 0; row < cache.rowCount(); ++row)
    if (!cache.ownsGraph[row]) swaps.push_back(repointKeywordRow(row));
  swaps.insert(swaps.end(), std::begin(captures), std::end(captures));

  const FilterCopyReports oneReport;
  for (Picture& picture : pictureList.pictures) {
    // The copy is made again from the image as it is now, so a filtered
    // capture shows the new capture filtered.
    detachFilterCopy(picture);
    repointPicture(picture, swaps);
    if (!picture.filters.empty()) reapplyPictureFilters(picture);
    if (picture.videoPosition >= 0) picture.videoReapply = 1;
  }

  // Nothing points at the old capture graphs any more.
  for (const Replacement& capture : captures)
    if (capture.oldGraph != capture.newGraph && capture.oldGraph != -1) kitReleaseHandle(capture.oldGraph);

  rebuildMaskScreen();
}
