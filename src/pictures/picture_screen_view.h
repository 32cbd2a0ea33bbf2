#pragma once
// The screen and map values that place a picture, gathered in one record
// so placement stays a pure function of the record and these values, and
// so the map values are read from the world in one place only.

#include <cstdint>

struct PictureMapView {
  int32_t displayOriginX = 0;  // quarter pixels
  int32_t displayOriginY = 0;
  int32_t mapWidth = 0;        // tiles
  int32_t mapHeight = 0;
  uint8_t loopsHorizontally = 0;
  uint8_t loopsVertically = 0;
};

struct PictureScreenView {
  int32_t screenWidth = 640;   // game pixels
  int32_t screenHeight = 480;
  int32_t screenScale = 1;     // drawing pixels per game pixel
  int32_t tileSize = 32;
  int32_t dataVersion = 0;     // the game's data version
  PictureMapView map;
};

// The running map as pictures that follow it see it.
PictureMapView currentPictureMapView();
// The running game's screen geometry and data version, with the map view.
PictureScreenView currentPictureScreenView();
