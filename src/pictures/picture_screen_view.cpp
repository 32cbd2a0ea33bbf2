/*
 * Copies the running game's screen geometry, data version and map display state into plain
 * records, so placement code can work from them alone.
 */
#include "pictures/picture_screen_view.h"

#include "core/screen_geometry.h"
#include "state/screen_state.h"
#include "world/map_state.h"

PictureMapView currentPictureMapView() {
  PictureMapView view;
  view.displayOriginX = mapState.displayX;
  view.displayOriginY = mapState.displayY;
  view.mapWidth = mapState.mapData.header.width;
  view.mapHeight = mapState.mapData.header.height;
  view.loopsHorizontally = mapState.loopX;
  view.loopsVertically = mapState.loopY;
  return view;
}

PictureScreenView currentPictureScreenView() {
  PictureScreenView view;
  view.screenWidth = screenWidth;
  view.screenHeight = screenHeight;
  view.screenScale = screenScale;
  view.tileSize = tileSize;
  view.dataVersion = gameDataVersion();
  // The map part comes from the same helper that map-following pictures use.
  view.map = currentPictureMapView();
  return view;
}
