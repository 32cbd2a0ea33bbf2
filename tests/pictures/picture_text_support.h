#pragma once
// Text pictures over the text state of a small game (tests/media's
// TextTest: a recording kit whose single-byte glyphs are half the font size
// wide, a 24-pixel default font, a three-colour palette) and a temporary
// game folder for the images a text replaces. The picture list, the image
// cache, the release candidates and the map origin are emptied around each
// test.

#include <cstdint>
#include <string>

#include "media/game_folder_support.h"
#include "media/text_test_support.h"
#include "pictures/picture_image_cache.h"
#include "pictures/picture_list.h"
#include "pictures/picture_show_text.h"
#include "world/map_state.h"

inline constexpr int32_t kPlainTextColor = 100 * 65536 + 100 * 256 + 100;

// One text show with plain defaults, so a test names only what it is about.
struct TextShowArguments {
  std::string text = "abc";
  int32_t x = 0, y = 0;
  int32_t pattern = 1, opacity = 255, blendWord = 0, frames = 0;
  int32_t zoomX = 100, zoomY = 100, angle = 0, anchor = 0;
  int32_t color = kPlainTextColor, delay = 0;
  uint8_t relative = 0;

  void on(Picture& picture) const {
    setUpPictureShowText(picture, x, y, pattern, opacity, blendWord, frames, zoomX, zoomY, angle, anchor, color, delay,
                         relative, text);
  }
};

class PictureTextTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    clearAll();
  }
  void TearDown() override {
    clearAll();
    TextTest::TearDown();
  }
  static void clearAll() {
    clearPictures(pictureList, 1);
    pictureList = PictureList();
    releaseCandidates.clear();
    releaseCandidateNumbers.clear();
    mapState.displayX = mapState.displayY = 0;
  }

  // A record with this number in the live list, shown and without a move.
  static Picture& addPicture(int32_t number) {
    int32_t position = 0;
    findPicture(number, position);
    Picture picture;
    picture.number = number;
    picture.remainingFrames = -1;
    auto at = pictureList.pictures.insert(pictureList.pictures.begin() + position, std::move(picture));
    pictureList.rebuildPictureIndex();
    return *at;
  }
  // The opacity a draw of the picture would use now.
  static int32_t opacityNow(const Picture& p) {
    return valueInEffect(p.targetOpacity, p.startOpacity, p.remainingFrames, p.totalFrames);
  }

  GameFolder folder_;
};
