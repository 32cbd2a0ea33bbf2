#pragma once
// Where a picture lands: its position, anchor, zoom and angle, the running
// move, the placement effects and the map scroll turned into screen
// coordinates. A pure function of the record, the working values of the
// draw and the screen and map values; recordPlacement then writes what the
// property queries read back.
//
// Coordinates are game pixels, except the text origin, which is in drawing
// pixels (game pixels x screen scale) as the text renderer takes it.

#include <array>
#include <cstdint>

#include "pictures/picture.h"
#include "pictures/picture_screen_view.h"

// The values one draw works on: the move's progress and copies of the
// angle, opacity and zoom pairs, which effects change for this draw only.
struct PictureWorkingValues {
  int32_t remaining = 0;  // frames left of the move, at least 0
  int32_t total = 1;      // frames of the move, at least 1
  int32_t targetAngle = 0, startAngle = 0;      // tenths of a degree
  int32_t targetOpacity = 0, startOpacity = 0;
  double targetZoomX = 100, startZoomX = 100;   // percent
  double targetZoomY = 100, startZoomY = 100;
};

// The move's progress and plain copies of the record's pairs.
PictureWorkingValues workingValuesOf(const Picture& picture);
// The working angle (integer) and zooms (double) between start and target.
int32_t angleInEffect(const PictureWorkingValues& working);
double zoomXInEffect(const PictureWorkingValues& working);
double zoomYInEffect(const PictureWorkingValues& working);

enum class PlacementCase {
  text,        // a text picture not marked as window: the renderer's origin
  window,      // window skins and shapes: a rectangle, never turned
  fourCorner,  // four free corners
  unrotated,   // an image at a whole number of turns: a rectangle
  rotated,     // any other image: its centre
};

struct PicturePlacement {
  PlacementCase placementCase = PlacementCase::unrotated;
  // The rectangle; the rotated case keeps its centre in x1, y1.
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Corners 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right of the image.
  std::array<int32_t, 4> cornerX{}, cornerY{};
  // The text origin, drawing pixels.
  float textX = 0, textY = 0;
  // The point zoom in effect, percent; rotated images and texts scale by it.
  int32_t pointZoom = 100;

  // What the record keeps of this placement.
  double drawnLeft = 0, drawnRight = 0, drawnTop = 0, drawnBottom = 0;
  std::array<double, 8> drawnCorners{};  // x of corners 0, 2, 1, 3, then y of 0, 1, 2, 3
  int32_t wrapOffsetX = 0, wrapOffsetY = 0;
};

// The anchor a placement uses: anchors past the seven defined ones place
// as the top-left anchor 0.
int32_t placedAnchor(int32_t anchor);

// Distance from the anchor point to the left and top edges of a box of
// that size, as drawing places it; the width enters in single precision.
double anchorOffsetX(int32_t anchor, double width);
double anchorOffsetY(int32_t anchor, double height);

// The case the working values put the picture in.
PlacementCase placementCaseOf(const Picture& picture, const PictureWorkingValues& working);

// Applies the placement effects to `working` (zoom scale, zoom pulse and
// angle offset) and places the picture.
PicturePlacement placePicture(const Picture& picture, PictureWorkingValues& working, const PictureScreenView& screen);

// Writes the drawn rectangle, the corners of a four-corner picture, the
// wrap offsets of a picture that follows the map and a text's origin.
void recordPlacement(Picture& picture, const PicturePlacement& placement);
