/*
 * Works out one picture's look for this frame from its transitions, places it, and draws it
 * through the graphics kit in up to two passes. drawPicture builds a DrawPlan from the working
 * values, the effects' colour, the opacity offset, the placement and the cell, and records the
 * placement. It then stops for a picture that is erased, hidden, without a cell, fully transparent
 * or off screen, or when drawing is off. drawPasses draws a pass that can only darken and, when
 * any channel can turn positive, an additive pass, each sent to the window, text or image routine
 * by drawByKind.
 */
#include "pictures/picture_draw.h"

#include <algorithm>

#include "data/game_basic_data.h"
#include "interpreter/ten_decimal_pi.h"
#include "media/text_renderer.h"
#include "pictures/mask_screen_record.h"
#include "pictures/picture_arithmetic.h"
#include "pictures/picture_effect_colour.h"
#include "pictures/picture_placement.h"
#include "pictures/picture_screen_view.h"
#include "pictures/picture_window_draw.h"
#include "pictures/picture_text_draw.h"
#include "platform/draw_graph.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/mask_screen.h"
#include "state/system_state.h"

namespace {

// Tenths of a degree to radians: 3.1415926535 / 1800.
constexpr double kRadiansPerTenth = 0.0017453292519444446;
// Screen tone reaches negative-numbered pictures from this data version on.
constexpr int32_t kToneOnLowerLayersVersion = 306;
// Rotated images take separate horizontal and vertical rates from here on.
constexpr int32_t kTwoRateVersion = 230;

// Everything one draw has worked out before the kit is called.
struct DrawPlan {
  PictureWorkingValues working;
  PicturePlacement placement;
  PictureColor offsets;  // the effects' colour
  int32_t cell = -1;     // image pictures: the cell graph drawn
  // The screen scale, multiplied into every coordinate the kit receives.
  int32_t scale = 1;
  int32_t dataVersion = 0;
};

// (start - target) x R / T + target, in doubles, truncated.
int64_t colourInEffect(int32_t target, int32_t start, const PictureWorkingValues& w) {
  // remaining / total runs from 1 down to 0 over the transition. For example, start 100, target 0
  // and 3 of 10 frames left give 30.
  return truncToInt64((static_cast<double>(start) - target) * w.remaining / w.total + target);
}

// The cell an image picture shows, or -1 when it shows none: pattern 0 or
// below, or a pattern past the cells (which a command that sets a pattern
// reports, and a save file can hold).
int32_t cellShown(const Picture& p) {
  const size_t cells = p.cellHandles.size();
  int64_t pattern = p.targetPattern;
  // While the pattern animates, the current frame wins. A value past the cells shows the last
  // cell, and the unsigned compare sends a negative current there too.
  if (p.autoPatternInterval >= 1) {
    pattern = p.autoPatternCurrent;
    if (static_cast<uint32_t>(p.autoPatternCurrent) > cells) pattern = static_cast<int64_t>(cells);
  }
  // Patterns count from 1: pattern 1 is cellHandles[0]. With no cells, every pattern gives -1.
  if (pattern < 1 || static_cast<uint64_t>(pattern) > cells) return -1;
  return p.cellHandles[static_cast<size_t>(pattern - 1)];
}

// Only unturned images are culled: the left and right edges have no
// margin, the top one 10 pixels.
bool offScreen(const PicturePlacement& r, const PictureScreenView& screen) {
  // A scale of 0 or below is taken as 1, so the divide is defined.
  const int32_t s = std::max(screen.screenScale, 1);
  // The placement is in unscaled units, so the screen size is divided back. For example, a
  // 640-wide screen at scale 2 culls a picture whose left edge lies past 320.
  return std::min(r.x1, r.x2) > screen.screenWidth / s || std::min(r.y1, r.y2) > screen.screenHeight / s ||
         std::max(r.x1, r.x2) < 0 || std::max(r.y1, r.y2) < -10;
}

void applyMaskSwitch(int32_t maskFlag) {
  // Switches only when the mask screen exists. Flags other than -1, 0 and 1 leave it as it is, and
  // -1 turns it off as 0 does.
  if (maskScreen.created != 1) return;
  if (maskFlag == -1 || maskFlag == 0 || maskFlag == 1) kitEnableMaskScreen(maskFlag == 1 ? 1 : 0);
}

// The darkening part of the screen tone, which pictures under the map's
// windows take on in later games.
std::array<int64_t, 3> brightnessBase(const Picture& p, int32_t dataVersion) {
  std::array<int64_t, 3> base{255, 255, 255};
  // Pictures numbered 0 or above, and older data, keep full brightness. Only darkening channels
  // lower the base: a red tone of -55 gives 200, while a positive tone leaves 255.
  if (p.number >= 0 || dataVersion < kToneOnLowerLayersVersion) return base;
  const int16_t tone[3] = {systemState.toneRed, systemState.toneGreen, systemState.toneBlue};
  for (size_t i = 0; i < 3; ++i)
    if (tone[i] <= 0) base[i] = 255 + tone[i];
  return base;
}

void drawTextPicture(Picture& p, const DrawPlan& plan) {
  const PictureWorkingValues& w = plan.working;
  const double pointZoom = plan.placement.pointZoom;
  double zoomX = zoomXInEffect(w);
  double zoomY = zoomYInEffect(w);
  double angle = angleInEffect(w) * kRadiansPerTenth;
  // An erase draws at the target zoom and angle instead of mid-transition. Its angle is converted
  // with kTenDecimalPi / 1800.
  if (p.erasing) {
    zoomX = w.targetZoomX;
    zoomY = w.targetZoomY;
    angle = w.targetAngle * kTenDecimalPi / 1800.0;
  }
  // The percents become rates: zoom 100 at point zoom 100 gives 1.0.
  drawPictureText(p, angle, zoomX * 0.01 * pointZoom / 100, zoomY * 0.01 * pointZoom / 100);
}

void drawRotatedImage(const Picture& p, const DrawPlan& plan, int32_t graph) {
  const PictureWorkingValues& w = plan.working;
  const PicturePlacement& r = plan.placement;
  const double s = plan.scale;
  const double pointZoom = r.pointZoom;
  const double angle = angleInEffect(w) * kRadiansPerTenth;
  // Older data uses a single rate for both axes: the X zoom unless it is exactly 100, otherwise
  // the Y zoom, for both target and start.
  if (plan.dataVersion < kTwoRateVersion) {
    const double rateT = w.targetZoomX != 100.0 ? w.targetZoomX : w.targetZoomY;
    const double rateS = w.startZoomX != 100.0 ? w.startZoomX : w.startZoomY;
    const double rate = ((rateS - rateT) * w.remaining / w.total + rateT) * 0.01 * s * pointZoom / 100;
    // The coordinates pass through float, so they are rounded to single precision before the kit
    // gets them as doubles.
    kitDrawGraphRotated(static_cast<double>(static_cast<float>(r.x1 * s)),
                        static_cast<double>(static_cast<float>(r.y1 * s)), rate, angle, graph, 1);
    return;
  }
  const double zoomX = zoomXInEffect(w);
  const double zoomY = zoomYInEffect(w);
  const float rateX = static_cast<float>(zoomX * 0.01 * s * pointZoom / 100);
  const float rateY = static_cast<float>(zoomY * 0.01 * s * pointZoom / 100);
  // The top-edge and bottom-edge anchors were placed a half width right;
  // the draw puts their centre back under the anchor point.
  int64_t ox = 0, oy = 0;
  const int32_t anchor = placedAnchor(p.anchor);
  // For example, a 100-wide cell at rate 1 shifts 50 to the left and half its height down.
  if (anchor == 5 || anchor == 6) {
    ox = truncToInt64(-p.cellWidth * static_cast<double>(rateX) * 0.5);
    oy = truncToInt64(p.cellHeight * static_cast<double>(rateY) * 0.5);
  }
  // The image turns about its cell's middle. The position is scaled in 64 bits and then clamped.
  kitDrawGraphRotated(clampToInt32(int64_t{r.x1} * plan.scale + ox), clampToInt32(int64_t{r.y1} * plan.scale + oy),
                      p.cellWidth / 2, p.cellHeight / 2, rateX, rateY, static_cast<float>(angle), graph, 1);
}

void drawImage(const Picture& p, const DrawPlan& plan) {
  int32_t graph = plan.cell;
  int32_t cut = -1;
  // A cut draws a graph derived from the cut region, and that graph is released after the draw.
  if (p.cutActive != 0) graph = cut = kitDeriveGraph(p.cutX, p.cutY, p.cutWidth, p.cutHeight, graph);
  const PicturePlacement& r = plan.placement;
  const int64_t s = plan.scale;
  switch (r.placementCase) {
    case PlacementCase::fourCorner: {
      auto x = [&](size_t i) { return static_cast<double>(r.cornerX[i] * s); };
      auto y = [&](size_t i) { return static_cast<double>(r.cornerY[i] * s); };
      // The kit takes the corners in the order 0, 1, 3, 2 of the placement's arrays.
      kitDrawGraphQuad(x(0), y(0), x(1), y(1), x(3), y(3), x(2), y(2), graph, 1);
      break;
    }
    case PlacementCase::unrotated:
      kitDrawGraphStretched(clampToInt32(r.x1 * s), clampToInt32(r.y1 * s), clampToInt32(r.x2 * s),
                            clampToInt32(r.y2 * s), graph, 1);
      break;
    default: drawRotatedImage(p, plan, graph); break;
  }
  if (cut != -1) kitReleaseHandle(cut);
}

void drawByKind(Picture& p, const DrawPlan& plan) {
  if (p.isWindow)
    drawWindowPicture(p, plan.placement, angleInEffect(plan.working), plan.scale);
  else if (p.isText)
    drawTextPicture(p, plan);
  else
    drawImage(p, plan);
}

// Sets the blend for a pass: the picture's opacity, or the erase fade.
int32_t setPassBlend(const Picture& p, int mode, const PictureWorkingValues& w) {
  // The opacity goes from start to target. During an erase it instead fades from the target to 0:
  // target 200 with 5 of 10 frames left gives 100.
  int32_t opacity = truncToInt32((static_cast<double>(w.startOpacity) - w.targetOpacity) * w.remaining / w.total +
                                 w.targetOpacity);
  kitSetBlendMode(mode, opacity);
  if (p.erasing) {
    opacity = truncToInt32(static_cast<double>(w.remaining) * w.targetOpacity / w.total);
    kitSetBlendMode(mode, opacity);
  }
  return opacity;
}

void drawPasses(Picture& p, const DrawPlan& plan) {
  const PictureWorkingValues& w = plan.working;
  const int32_t target[3] = {p.targetColor.red, p.targetColor.green, p.targetColor.blue};
  const int32_t start[3] = {p.startColor.red, p.startColor.green, p.startColor.blue};
  const int32_t offset[3] = {plan.offsets.red, plan.offsets.green, plan.offsets.blue};
  int64_t colour[3];
  for (size_t i = 0; i < 3; ++i) colour[i] = colourInEffect(target[i], start[i], w) + offset[i];

  // The first pass uses the picture's own blend, and the opacity it set is kept on the picture.
  p.lastDrawnOpacity = setPassBlend(p, pictureBlendModeOf(p.targetBlend), w);
  const std::array<int64_t, 3> base = brightnessBase(p, plan.dataVersion);
  int64_t brightness[3];
  // This pass can only darken: a colour of -100 gives 155, and any positive colour stops at 255,
  // before the tone base scales it.
  for (size_t i = 0; i < 3; ++i) brightness[i] = std::min<int64_t>(colour[i] + 255, 255) * base[i] / 255;
  kitSetDrawBrightness(clampToInt32(brightness[0]), clampToInt32(brightness[1]), clampToInt32(brightness[2]));
  drawByKind(p, plan);

  bool brightens = false;
  // The second pass runs when any channel's target or start, with its offset added, is positive,
  // even if the colour shown now is not.
  for (size_t i = 0; i < 3; ++i)
    brightens = brightens || int64_t{target[i]} + offset[i] >= 1 || int64_t{start[i]} + offset[i] >= 1;
  if (!brightens) return;
  // Negative channels add nothing. The additive blend, mode 2, brightens by the positive part at
  // the same opacity.
  kitSetDrawBrightness(clampToInt32(std::max<int64_t>(0, colour[0])), clampToInt32(std::max<int64_t>(0, colour[1])),
                       clampToInt32(std::max<int64_t>(0, colour[2])));
  setPassBlend(p, 2, w);
  drawByKind(p, plan);
}

}  // namespace

int pictureBlendModeOf(int32_t blendIndex) {
  // An index outside the table falls back to alpha, the first entry.
  if (blendIndex < 0 || static_cast<size_t>(blendIndex) >= pictureBlendModes.size()) return pictureBlendModes[0];
  return pictureBlendModes[static_cast<size_t>(blendIndex)];
}

int defaultDrawFilter() {
  // A settings block too short to hold this setting gives 0.
  if (gameBasicData.byteSettings.size() <= static_cast<size_t>(gameSetting::drawFilterSetting)) return 0;
  return gameBasicData.byteAt(gameSetting::drawFilterSetting);
}

void drawPicture(Picture& p, uint8_t draw) {
  if (p.erased || p.hidden) return;
  if (p.totalFrames < 1) p.totalFrames = 1;
  if (p.erasing) {
    // An erase fades the picture where it stands.
    p.startX = p.targetX;
    p.startY = p.targetY;
    p.startCornerX = p.targetCornerX;
    p.startCornerY = p.targetCornerY;
    p.startZoomX = p.targetZoomX;
    p.startZoomY = p.targetZoomY;
    p.startAngle = p.targetAngle;
  }

  DrawPlan plan;
  plan.working = workingValuesOf(p);
  plan.offsets = effectColorOffsets(p);
  if (p.offsetEffectActive) {
    const int64_t offset = transitionInEffect(p.opacityOffsetTarget, p.opacityOffsetStart, p.opacityOffsetRemaining,
                                              p.opacityOffsetTotal);
    // The opacity offset moves both ends of the opacity transition, wrapping in 32 bits.
    plan.working.targetOpacity = wrapToInt32(plan.working.targetOpacity + offset);
    plan.working.startOpacity = wrapToInt32(plan.working.startOpacity + offset);
  }
  const PictureScreenView screen = currentPictureScreenView();
  plan.scale = screen.screenScale;
  plan.dataVersion = screen.dataVersion;
  plan.placement = placePicture(p, plan.working, screen);
  // Recorded before the early returns below, so queries also see where a picture landed when it is
  // not drawn.
  recordPlacement(p, plan.placement);

  if (!p.isText && !p.isWindow) {
    plan.cell = cellShown(p);
    if (plan.cell == -1) return;
  }
  const PictureWorkingValues& w = plan.working;
  // A picture whose opacity is now 0 or below is skipped. Only unrotated placements are culled.
  if (valueInEffect(w.targetOpacity, w.startOpacity, w.remaining, w.total) <= 0) return;
  if (plan.placement.placementCase == PlacementCase::unrotated && offScreen(plan.placement, screen)) return;
  // With drawing off, no kit state is touched.
  if (!draw) return;

  applyMaskSwitch(p.maskFlag);
  // Nearest sampling turns the filter off for this picture only, and the game's default is
  // restored after the passes.
  if (p.nearestSampling == 1) kitSetDrawFilter(0);
  drawPasses(p, plan);
  kitSetBlendMode(0, 255);
  kitSetDrawBrightness(255, 255, 255);
  if (p.nearestSampling == 1) kitSetDrawFilter(defaultDrawFilter());
}
