#include "media/text_renderer.h"
#include "pictures/picture_save_steps.h"
#include "pictures/picture_show_steps.h"
#include "pictures/picture_sources.h"
#include "pictures/picture_text.h"
#include "pictures/picture_text_draw.h"
#include "platform/graph.h"

namespace {

constexpr int32_t kSkinDivisions = 3;
constexpr uint16_t kLastAnchor = 6;
constexpr int32_t kLastBlendIndex = 4;
constexpr int32_t kNoShape = -1;
constexpr int32_t kLastShapeKind = 5;

void remeasureText(Picture& p) {
  p.hidden = 0;
  p.textRenderer.laidOutText.clear();
  forgetTextDrawing(p);
  remeasurePictureText(p);
}

// A window's divisions are its size in pixels; its skin is cut 3 x 3 all
// the same, and the size read stays.
void reloadWindow(Picture& p) {
  if (p.sourceName.front() == '<') {
    p.hidden = 0;
    return;
  }
  const int32_t width = p.divisionsX, height = p.divisionsY;
  if (loadPictureSource(p, kSkinDivisions, kSkinDivisions, p.sourceName)) p.hidden = 0;
  p.divisionsX = width;
  p.divisionsY = height;
}

// The same limits a show puts on divisions, without its reports: a saved
// picture that passes none of them stays hidden, as with a missing file.
bool divisionsShowable(int32_t across, int32_t down) {
  if (across < 1 || down < 1) return false;
  const int64_t cells = int64_t{across} * down;
  return cells < kMostPictureCells && kitGetGraphCount() + cells < kMostKitGraphs;
}

void reloadImage(Picture& p) {
  if (!divisionsShowable(p.divisionsX, p.divisionsY)) return;
  if (!loadPictureSource(p, p.divisionsX, p.divisionsY, p.sourceName)) return;
  p.hidden = 0;
  int width = 0, height = 0;
  if (kitGetGraphSize(p.graphHandle, &width, &height) != 0) return;
  p.startCellWidth = width / p.divisionsX;
  p.startCellHeight = height / p.divisionsY;
}

// A transition still running with a total below 1 would divide by it.
void settleTotal(int32_t& remaining, int32_t& total) {
  if (remaining < 1 || total >= 1) return;
  total = 1;
  remaining = 1;
}

}  // namespace

void recreatePictureGraphic(Picture& p) {
  if (p.isText) {
    remeasureText(p);
    return;
  }
  if (p.sourceName.empty()) return;
  if (p.isWindow)
    reloadWindow(p);
  else
    reloadImage(p);
}

void settleSavedValues(Picture& p) {
  settleTotal(p.remainingFrames, p.totalFrames);
  settleTotal(p.toneRemaining, p.toneTotal);
  settleTotal(p.shiftRemaining, p.shiftTotal);
  settleTotal(p.pointZoomRemaining, p.pointZoomTotal);
  settleTotal(p.rotationCentreRemaining, p.rotationCentreTotal);
  settleTotal(p.zoomScaleRemaining, p.zoomScaleTotal);
  settleTotal(p.angleOffsetRemaining, p.angleOffsetTotal);
  settleTotal(p.opacityOffsetRemaining, p.opacityOffsetTotal);
  if (p.targetBlend < 0 || p.targetBlend > kLastBlendIndex) p.targetBlend = 0;
  if (p.anchor > kLastAnchor) p.anchor = 0;
  if (p.shapeKind < kNoShape || p.shapeKind > kLastShapeKind) p.shapeKind = kNoShape;
}
