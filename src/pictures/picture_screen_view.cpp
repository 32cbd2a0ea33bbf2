#include "pictures/picture_screen_view.h"

#include "core/screen_geometry.h"
#include "state/screen_state.h"
#include "world/map_scene.h"
#include "world/world_stand_in.h"

PictureMapView currentPictureMapView() {
  PictureMapView view;
  view.displayOriginX = mapDisplayOriginX;
  view.displayOriginY = mapDisplayOriginY;
  view.mapWidth = mapState.mapData.header.width;
  view.mapHeight = mapState.mapData.header.height;
  // Maps do not loop until the map world keeps their loop settings.
  view.loopsHorizontally = 0;
  view.loopsVertically = 0;
  return view;
}

PictureScreenView currentPictureScreenView() {
  PictureScreenView view;
  view.screenWidth = screenWidth;
  view.screenHeight = screenHeight;
  view.screenScale = screenScale;
  view.tileSize = tileSize;
  view.dataVersion = gameDataVersion();
  view.map = currentPictureMapView();
  return view;
}
