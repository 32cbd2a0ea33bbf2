#pragma once
// The panorama behind the map and the fog over it: one image each that
// repeats in both directions, scrolls by itself and may follow the camera
// by a parallax divisor. The image comes from System Database type 13 by
// number or from a file text (name, then speed x, speed y and divisor on
// further lines). Offsets and scroll are in eighths of a pixel.

#include <cstdint>
#include <string>

#include "world/scene_view.h"

struct ScrollLayer {
  int32_t setting = -1;  // the number last applied
  int32_t graphic = -1;  // registry index; -1 none
  int32_t width = 0;     // image size, pixels
  int32_t height = 0;
  int32_t scrollX = 0;  // accumulated scroll
  int32_t scrollY = 0;
  int32_t offsetX = 0;  // drawn offset, 0 .. 8 x size - 1
  int32_t offsetY = 0;
};

// Apply the layer's number (-1 none, -2 the file text, n entry n of System
// Database type 13): loads the image and takes the entry's speeds.
void changePanorama(ScrollLayer& layer, const SceneView& view);
void changeFog(ScrollLayer& layer, const SceneView& view);

// A script wrote the panorama's or the fog's number: the layer the map
// scene shows it on (screenState's layer pointers) takes it at once.
void applyScrollLayerNumber(bool fog);

// Apply the file text after a script or a map wrote it.
void loadPanoramaImage(ScrollLayer& layer, const SceneView& view);
void loadFogImage(ScrollLayer& layer, const SceneView& view);

// One frame of scrolling. The panorama moves speed x frame unit eighths of
// a pixel per frame, the fog speed / frame unit.
void scrollPanorama(ScrollLayer& layer, const SceneView& view);
void scrollFog(ScrollLayer& layer, const SceneView& view);

// Applies a changed number or file text, then draws the layer tiled over
// the screen: the panorama opaque, the fog with its blend and opacity.
void drawPanorama(ScrollLayer& layer, const SceneView& view);
void drawFog(ScrollLayer& layer, const SceneView& view);

// One scroll step on a layer of W x H pixels: the accumulated scroll moves
// by (stepX, stepY) eighths and follows the camera (display origin in
// quarter pixels) by the divisor (0 fixed to the screen); the drawn offsets
// come out in 0 .. 8W - 1 and 0 .. 8H - 1. An image without pixels does not
// scroll.
void stepScrollLayer(ScrollLayer& layer, int32_t stepX, int32_t stepY, int32_t divisor, const SceneView& view);

// A layer's file text taken apart: the image name (with escaped codes
// restored) and the values of the further lines, each present only when
// its line is. Carriage returns are dropped; the divisor is held to
// -999..999.
struct LayerFileText {
  std::string name;
  bool multiLine = false;
  bool hasSpeedX = false, hasSpeedY = false, hasDivisor = false;
  int32_t speedX = 0, speedY = 0, divisor = 0;
};
LayerFileText parseLayerFileText(const std::string& text);
