#pragma once
// Where a tile graph lands on the screen: unscaled at its logical position,
// or with every corner multiplied by the screen scale and moved away from
// the zoom centre by the map zoom, drawn stretched (float corners when the
// map is smoothed, whole pixels otherwise).

#include <cstdint>

struct TilePlacement {
  bool plain = true;  // screen scale 1 and zoom 100: a plain draw
  bool floatCorners = false;
  double scale = 1;
  double zoomFactor = 0;  // (zoom - 100) / 100
  double centreX = 0;     // drawing pixels
  double centreY = 0;
};

// The placement of this frame from the screen scale, the map's zoom and
// centre and map smoothing (system variable 122); `alwaysFloat` gives float
// corners whenever the tile is scaled or zoomed.
TilePlacement currentTilePlacement(bool alwaysFloat);

// Draws `graph` (honouring its alpha) as the logical rectangle
// (x, y, width, height).
void placeTileGraph(const TilePlacement& placement, int32_t graph, int32_t x, int32_t y, int32_t width,
                    int32_t height);
