#pragma once
// One show command with every value given a plain default, so a test names
// only what it is about; and the frame rate and map state a show reads,
// put back after each test.

#include <cstdint>
#include <string>

#include "core/processing_location.h"
#include "core/screen_geometry.h"
#include "pictures/picture_show.h"
#include "pictures/picture_show_free.h"
#include "pictures/picture_test_support.h"
#include "world/map_scene.h"
#include "world/map_state.h"

inline constexpr int32_t kNeutralColor = 100 * 65536 + 100 * 256 + 100;

struct ShowArguments {
  std::string source;
  int32_t divisionsX = 1, divisionsY = 1;
  int32_t x = 0, y = 0;
  int32_t pattern = 1, opacity = 255, blendWord = 0, frames = 0;
  int32_t zoomX = 100, zoomY = 100, angle = 0, anchor = 0;
  int32_t color = kNeutralColor, delay = 0;
  uint8_t relative = 0;
  int32_t kind = 0;

  void on(Picture& picture) const {
    setUpPictureShow(picture, divisionsX, divisionsY, x, y, pattern, opacity, blendWord, frames, zoomX, zoomY, angle,
                     anchor, color, delay, relative, kind, source);
  }
};

// Corners in the order top-left, top-right, bottom-left, bottom-right.
struct FreeShowArguments {
  std::string source;
  int32_t divisionsX = 1, divisionsY = 1;
  int32_t corners[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int32_t pattern = 1, opacity = 255, blendWord = 0, frames = 0;
  int32_t zoomX = 100, zoomY = 100, angle = 0, anchor = 0;
  int32_t color = kNeutralColor, delay = 0;
  uint8_t relative = 0;

  void on(Picture& picture) const {
    const int32_t* c = corners;
    setUpPictureShowFree(picture, divisionsX, divisionsY, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], pattern,
                         opacity, blendWord, frames, zoomX, zoomY, angle, anchor, color, delay, relative, 5, source);
  }
};

class PictureShowTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    savedFrameUnit_ = frameUnit;
    frameUnit = 1;
    mapState.displayX = mapState.displayY = 0;
    currentMapEventId = currentCommonEventId = currentLine = -1;
  }
  void TearDown() override {
    frameUnit = savedFrameUnit_;
    mapState.displayX = mapState.displayY = 0;
    mapState.mapId = -1;
    currentMapEventId = currentCommonEventId = currentLine = -1;
    PictureTest::TearDown();
  }

  int32_t savedFrameUnit_ = 1;
};
