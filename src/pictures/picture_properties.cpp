/*
 * Answers a script's read of one picture property. Each value comes from the record's start and
 * target pairs at the current point of its move, through valueInEffect. Positions and corners of a
 * picture that follows the map have the map's scroll taken off, computed once per query. A
 * four-corner picture reports the truncated average of its corners as its position.
 */
#include "pictures/picture_properties.h"

#include <algorithm>
#include <cmath>

#include "core/screen_geometry.h"
#include "pictures/picture_arithmetic.h"
#include "pictures/picture_list.h"
#include "pictures/picture_mouse_over.h"
#include "pictures/picture_screen_view.h"
#include "pictures/picture_show_steps.h"
#include "pictures/picture_movie_state.h"
#include "state/input_state.h"

namespace {

// A stopped movie this close to its end reports its full length.
constexpr int64_t kEndSlackMilliseconds = 24;

// How far the map has scrolled a picture that follows it, in pixels (the
// display origin is kept in quarter pixels).
MapShift mapShiftOf(const Picture& p) {
  if (!p.followsMap) return {};
  const PictureMapView map = currentPictureMapView();
  return {map.displayOriginX / 4, map.displayOriginY / 4};
}

double inEffect(double target, double start, const Picture& p) {
  return valueInEffect(target, start, p.remainingFrames, p.totalFrames);
}
int32_t inEffect(int32_t target, int32_t start, const Picture& p) {
  return valueInEffect(target, start, p.remainingFrames, p.totalFrames);
}

// A four-corner picture's position: the corners added one at a time, the
// running sum cut to whole pixels after each, then averaged.
int64_t cornerCentre(const std::array<double, 4>& targets, const std::array<double, 4>& starts, const Picture& p) {
  int64_t sum = 0;
  // The running sum is cut after each add: corners at 10.5, 20.5, 30.5 and 40.5 sum to 10, 30, 60,
  // then 100, giving 25 where the exact mean is 25.5.
  for (size_t i = 0; i < 4; ++i) sum = truncToInt64(static_cast<double>(sum) + inEffect(targets[i], starts[i], p));
  return sum / 4;
}

int32_t positionX(const Picture& p, int64_t shift) {
  // A four-corner picture adds the wrap offset and subtracts the shift in 64 bits before wrapping
  // to 32. Other pictures do both in double and then truncate.
  if (p.isFree) return wrapToInt32(cornerCentre(p.targetCornerX, p.startCornerX, p) + p.wrapOffsetX - shift);
  return truncToInt32(inEffect(p.targetX, p.startX, p) - static_cast<double>(shift) + p.wrapOffsetX);
}

int32_t positionY(const Picture& p, int64_t shift) {
  if (p.isFree) return wrapToInt32(cornerCentre(p.targetCornerY, p.startCornerY, p) + p.wrapOffsetY - shift);
  return truncToInt32(inEffect(p.targetY, p.startY, p) - static_cast<double>(shift) + p.wrapOffsetY);
}

int32_t zoomX(const Picture& p) { return truncToInt32(inEffect(p.targetZoomX, p.startZoomX, p)); }
int32_t zoomY(const Picture& p) { return truncToInt32(inEffect(p.targetZoomY, p.startZoomY, p)); }

int32_t shown(const Picture& p) {
  if (p.erased) return 0;
  if (!p.erasing) return 1;
  // An erasing picture still reads as shown while frames remain, and reads 0 once none are left.
  return p.remainingFrames > 0 ? 1 : 0;
}

int32_t textRevealed(const Picture& p) {
  if (!p.isText) return -1;
  const TextRenderer& text = p.textRenderer;
  // Truncated progress plus extra bytes, less one frame's worth of display speed, plus one. The
  // result is 1 once this reaches the work text's length.
  const double reach = std::trunc(text.progress) + text.extraBytes - frameUnit * text.displaySpeed / 30 + 1;
  return reach >= static_cast<double>(text.workText.size()) ? 1 : 0;
}

// Property 13 to 20: x then y of corners 1 to 4, without the wrap offsets.
int32_t corner(const Picture& p, int32_t property, const MapShift& shift) {
  if (!p.isFree) return -1;
  // Each corner has two properties: property 16 gives (16 - 13) / 2 = 1 with remainder 1, so the y
  // of the second corner.
  const size_t index = static_cast<size_t>(property - 13) / 2;
  if ((property - 13) % 2 == 0)
    return truncToInt32(inEffect(p.targetCornerX[index], p.startCornerX[index], p) - static_cast<double>(shift.x));
  return truncToInt32(inEffect(p.targetCornerY[index], p.startCornerY[index], p) - static_cast<double>(shift.y));
}

int32_t moviePosition(const Picture& p) {
  const int32_t position = pictureMovieOps().tell(p.graphHandle);
  const int32_t length = pictureMovieLength(p.graphHandle);
  // Only a stopped movie snaps: with length 5000 and position 4980, 5000 <= 5004, so it reports
  // 5000. The 64-bit sum keeps the slack from overflowing.
  if (p.videoPlaying == 0 && length > 0 && int64_t{length} <= int64_t{position} + kEndSlackMilliseconds) return length;
  return position;
}

}  // namespace

int32_t getPictureProperty(Picture& p, int32_t property) {
  const MapShift shift = mapShiftOf(p);
  switch (property) {
    case 0: return positionX(p, shift.x);
    case 1: return positionY(p, shift.y);
    // Windows report divisions times the target zoom, not the zoom in effect: 3 divisions at 150
    // percent give 4.
    case 2: return p.isWindow ? truncToInt32(p.divisionsX * p.targetZoomX / 100) : p.cellWidth;
    case 3: return p.isWindow ? truncToInt32(p.divisionsY * p.targetZoomY / 100) : p.cellHeight;
    case 4: return p.targetPattern;
    case 5: return inEffect(p.targetOpacity, p.startOpacity, p);
    case 6: return inEffect(p.targetAngle, p.startAngle, p);
    // A picture zoomed only vertically reports its vertical zoom.
    case 7: return inEffect(p.targetZoomX, p.startZoomX, p) == 100.0 ? zoomY(p) : zoomX(p);
    case 8: return isPointOverPicture(p, inputState.mouseX, inputState.mouseY) ? 1 : 0;
    case 9: return shown(p);
    case 10: return textRevealed(p);
    case 11: return zoomX(p);
    case 12: return zoomY(p);
    case 21: return moviePosition(p);
    case 22: return pictureMovieLength(p.graphHandle);
    default:
      if (property >= 13 && property <= 20) return corner(p, property, shift);
      return -1;
  }
}

int32_t getPicturePropertyOfNumber(int32_t number, int32_t property) {
  int32_t position = 0;
  findPicture(number, position);
  auto& pictures = pictureList.pictures;
  // The position from findPicture is checked against the list's bounds and its number before it is
  // used.
  if (position < 0 || static_cast<size_t>(position) >= pictures.size() ||
      pictures[static_cast<size_t>(position)].number != number)
    return property == 9 ? 0 : -1;
  return getPictureProperty(pictures[static_cast<size_t>(position)], property);
}

bool answerPictureProperty(int32_t number, int32_t property, int32_t& value) {
  value = getPicturePropertyOfNumber(number, property);
  // Always true, so a missing number is answered as well.
  return true;
}
