#include "pictures/picture_filter.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/game_ini_settings.h"
#include "pictures/picture_show_steps.h"
#include "pictures/picture_sources.h"
#include "platform/draw_graph.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/graph_filter.h"
#include "platform/handles.h"
#include "platform/mask_screen.h"

namespace {

// As many cells as a show may cut; only a damaged save asks for more, and
// such a copy gets no cells rather than a flood of refused ones.
constexpr int64_t kMostCopyCells = 10000;

int32_t valueAt(const PictureFilter& filter, size_t index) { return index < filter.size() ? filter[index] : 0; }

int clampToByte(int32_t value) { return std::clamp(value, 0, 255); }

// The turn brought into -180..179 for turns from -180 up; a turn below
// that stays below -180, as games have always had it.
int hueTurn(int32_t degrees) { return ((degrees % 360) + 180) % 360 - 180; }

// Strength in hundredths of a pixel, grown by the square of the level; the
// product is held in 32 bits for any level a script can give.
int gaussStrength(int32_t level) {
  const int64_t strength = int64_t{std::clamp(level, 0, 16)} * (int64_t{level} + 1) * 10;
  return static_cast<int>(std::min<int64_t>(strength, std::numeric_limits<int32_t>::max()));
}

int gaussWidth(int32_t level) { return level <= 7 ? 8 : level <= 11 ? 16 : 32; }

// Draws the unfiltered image onto the new copy, leaving the kit's target,
// blend, brightness and mask use as they were. The mask screen works in
// screen coordinates and must not cut holes into a picture's image.
void copyImageInto(int32_t copy, int32_t image) {
  const KitDrawState saved = kitDrawState();
  const bool masked = kitMaskScreenActive();
  if (masked) kitEnableMaskScreen(0);
  kitSetDrawTarget(copy);
  kitSetBlendMode(0, 255);
  kitSetDrawBrightness(255, 255, 255);
  kitDrawGraph(0, 0, image, 1);
  kitSetDrawTarget(saved.target);
  kitSetBlendMode(saved.blendMode, saved.blendParam);
  kitSetDrawBrightness(saved.red, saved.green, saved.blue);
  if (masked) kitEnableMaskScreen(1);
}

int64_t& filterCopyPixelLimit() {
  static int64_t limit = kMostFilterCopyPixels;
  return limit;
}

// Cells cutCopy makes for the picture.
int64_t copyCellCount(const Picture& picture) {
  if (picture.cutActive != 0) return 1;
  const int64_t columns = picture.isWindow ? 3 : picture.divisionsX;
  const int64_t rows = picture.isWindow ? 3 : picture.divisionsY;
  return columns * rows > kMostCopyCells ? 0 : std::max<int64_t>(0, columns) * std::max<int64_t>(0, rows);
}

// The copy counts against the graph limit shows keep, and every copy holds
// a whole image of its own: a filter over thousands of pictures sharing
// one large image must stop before memory does.
bool roomForCopy(const Picture& picture) {
  const int64_t graphs = 1 + copyCellCount(picture);
  const int64_t pixels = int64_t{std::max(0, picture.imageWidth)} * std::max(0, picture.imageHeight);
  return kitGetGraphCount() + graphs < kMostKitGraphs &&
         kitDrawableGraphPixels() + pixels <= filterCopyPixelLimit();
}

struct RefusalReports {
  int scopes = 0;
  bool quiet = false;
  bool reported = false;
};
RefusalReports& refusalReports() {
  static RefusalReports r;
  return r;
}

void reportRefusedCopy() {
  RefusalReports& r = refusalReports();
  if (r.quiet || r.reported) return;
  reportGraphLimit();
  if (r.scopes > 0) r.reported = true;
}

// The copy's cells: the whole image for a cut region (its draw cuts the
// region itself), else the picture's grid, row by row; a window skin's
// grid is 3 x 3.
std::vector<int32_t> cutCopy(const Picture& picture, int32_t copy) {
  if (picture.cutActive != 0) return {kitDeriveGraph(0, 0, picture.imageWidth, picture.imageHeight, copy)};
  const int64_t columns = picture.isWindow ? 3 : picture.divisionsX;
  const int64_t rows = picture.isWindow ? 3 : picture.divisionsY;
  if (columns * rows > kMostCopyCells) return {};
  return cutGraphCells(copy, columns, rows, picture.cellWidth, picture.cellHeight);
}

bool refusesFilters(const Picture& picture) { return picture.isText != 0 || picture.shapeKind >= 0; }

}  // namespace

void setFilterCopyPixelLimit(int64_t pixels) { filterCopyPixelLimit() = pixels; }

FilterCopyReports::FilterCopyReports(bool quiet) {
  RefusalReports& r = refusalReports();
  if (r.scopes++ == 0) {
    r.quiet = quiet;
    r.reported = false;
  }
}

FilterCopyReports::~FilterCopyReports() {
  RefusalReports& r = refusalReports();
  if (--r.scopes == 0) r.quiet = r.reported = false;
}

PictureFilterCall pictureFilterCall(const PictureFilter& filter) {
  PictureFilterCall call;
  if (filter.empty()) return call;
  const int32_t a = valueAt(filter, 1), b = valueAt(filter, 2), c = valueAt(filter, 3), d = valueAt(filter, 4);
  switch (filter[0]) {
    case kFilterHsb: call = {true, kKitFilterHsb, 0, hueTurn(a), b, c, 0}; break;
    case kFilterHsbAbsolute: call = {true, kKitFilterHsb, 1, a, b, c, 0}; break;
    case kFilterGauss: call = {true, kKitFilterGauss, gaussWidth(a), gaussStrength(a), 0, 0, 0}; break;
    case kFilterInvert: call = {true, kKitFilterInvert, 0, 0, 0, 0, 0}; break;
    case kFilterLevel:
      call = {true, kKitFilterLevel, clampToByte(a), clampToByte(b), 100, clampToByte(c), clampToByte(d)};
      break;
    default: call.applies = false; break;
  }
  return call;
}

void makeFilterCopy(Picture& picture) {
  if (picture.filterCopyHandle != -1 || picture.graphHandle <= 0) return;
  if (!roomForCopy(picture)) {
    reportRefusedCopy();
    return;
  }
  // Every rendering mode of the compositor draws into graphs with alpha, so
  // the copy is always drawn, never loaded again from the file; only a
  // capture under software rendering keeps the opaque copy it had there.
  const bool opaqueCopy = gameIniSettings.softModeFlag != 0 && picture.captureKind >= 1;
  const int32_t copy = kitMakeDrawableGraph(picture.imageWidth, picture.imageHeight, opaqueCopy ? 0 : 1);
  if (copy == -1) return;
  copyImageInto(copy, picture.graphHandle);
  picture.originalGraphHandle = picture.graphHandle;
  picture.originalCellHandles = picture.cellHandles;
  picture.graphHandle = copy;
  picture.filterCopyHandle = copy;
  picture.cellHandles = cutCopy(picture, copy);
}

void applyPictureFilter(Picture& picture, const PictureFilter& filter) {
  if (refusesFilters(picture)) return;
  makeFilterCopy(picture);
  if (picture.filterCopyHandle == -1) return;
  const PictureFilterCall call = pictureFilterCall(filter);
  if (!call.applies) return;
  kitFilterGraph(picture.filterCopyHandle, call.type, call.p1, call.p2, call.p3, call.p4, call.p5);
}

void detachFilterCopy(Picture& picture) {
  if (picture.filterCopyHandle == -1) return;
  for (int32_t cell : picture.cellHandles) kitReleaseHandle(cell);
  kitReleaseHandle(picture.filterCopyHandle);
  picture.graphHandle = picture.originalGraphHandle;
  picture.cellHandles = std::move(picture.originalCellHandles);
  picture.originalCellHandles.clear();
  picture.filterCopyHandle = -1;
  picture.originalGraphHandle = -1;
}

void reapplyPictureFilters(Picture& picture) {
  for (const PictureFilter& filter : picture.filters) applyPictureFilter(picture, filter);
}

void releaseFilterCopy(Picture& picture) {
  detachFilterCopy(picture);
  // Also without a copy (one the kit refused): the list must not outlive
  // the show it belonged to, or a later re-application would bring it back.
  picture.filters.clear();
}

void addPictureFilter(Picture& picture, PictureFilter filter) {
  if (refusesFilters(picture) || picture.isVideo == 1) return;
  picture.filters.push_back(std::move(filter));
  applyPictureFilter(picture, picture.filters.back());
}

void resplitPictureFilters(Picture& picture) { releaseFilterCopy(picture); }
