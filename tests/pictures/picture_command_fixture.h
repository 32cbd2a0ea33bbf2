#pragma once
// Picture and effect commands run by scripts written in code, on a small
// map with the hero and events, over a temporary game folder: the picture
// list, the mask screen and the debug log emptied around each test, the
// debug window open, English messages.

#include <cstdint>
#include <string>
#include <vector>

#include "core/globals.h"
#include "i18n/language.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/script_codes.h"
#include "media/game_folder_support.h"
#include "pictures/pictures.h"
#include "platform/pixels.h"
#include "platform/mask_screen.h"
#include "platform/window.h"
#include "world/world_fixture.h"

namespace picture_script {

using script::kEffect;
using script::kPicture;

// The picture command's packed settings.
struct Settings {
  int32_t operation = 0, source = 0, blend = 0, anchor = 0, coordinates = 0, zoomMode = 0;
  bool range = false, mapLink = false, fourCorners = false, drawOption = false;

  int32_t packed() const {
    return operation | source << 4 | blend << 8 | anchor << 12 | coordinates << 16 | zoomMode << 20 |
           (range ? 1 << 24 : 0) | (mapLink ? 1 << 25 : 0) | (fourCorners ? 1 << 26 : 0) |
           (drawOption ? 1 << 27 : 0);
  }
};

// Elements 2 onward of a show or move by name; `count` cuts the command
// after that many elements (the code included).
struct Elements {
  int32_t number = 1, time = 0, divisionsX = 1, divisionsY = 1, pattern = 1, opacity = 255, x = 0, y = 0;
  int32_t zoom = 100, angle = 0, stringVariable = 0, color = 100 * 65536 + 100 * 256 + 100, delay = 0;
  int32_t rangeEnd = 0, red = 0, green = 0, blue = 0, zoomY = 100;
  int32_t corners[6] = {0, 0, 0, 0, 0, 0};
  size_t count = 26;

  std::vector<int32_t> arguments(const Settings& settings) const {
    std::vector<int32_t> all{settings.packed(), number, time,  divisionsX, divisionsY, pattern, opacity, x,
                             y,                 zoom,   angle, stringVariable, color,  delay,      rangeEnd,
                             red,               green,  blue,  zoomY};
    all.insert(all.end(), std::begin(corners), std::end(corners));
    all.resize(count - 1);
    return all;
  }
};

// The effect command's packed target and type.
constexpr int32_t effectKind(int32_t target, int32_t type) { return target | type << 4; }

}  // namespace picture_script

class PictureCommandTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    savedServices_ = interpreterServices;
    savedLanguage_ = currentLanguage;
    currentLanguage = 1;
    interpreterServices.debugWindowOpen = [] { return true; };
    interpreterServices.debugLogChanged = [] {};
    resetPictures();
    makeMap({"..........", "..........", "..........", ".........."});
  }
  void TearDown() override {
    resetPictures();
    interpreterServices = savedServices_;
    currentLanguage = savedLanguage_;
    WorldTest::TearDown();
  }
  static void resetPictures() {
    clearPictures(pictureList, 1);
    pictureList = PictureList();
    watchedPictures.clear();
    debugLog.clear();
    maskScreen = MaskScreen();
    kitDeleteMaskScreen();
    kitDeleteAllMasks();
    kitEnableMaskScreen(0);
  }

  // One picture command run as common event 2.
  void picture(const picture_script::Settings& settings, const picture_script::Elements& elements,
               std::vector<std::string> texts = {"a.png"}) {
    runScript(ScriptBuilder().add(picture_script::kPicture, elements.arguments(settings), std::move(texts)), 2);
  }
  // One effect command with elements 2-7.
  void effect(int32_t target, int32_t type, std::vector<int32_t> elements, std::vector<std::string> texts = {},
              int32_t mapEvent = -1) {
    std::vector<int32_t> arguments{picture_script::effectKind(target, type)};
    arguments.insert(arguments.end(), elements.begin(), elements.end());
    runScript(ScriptBuilder().add(picture_script::kEffect, std::move(arguments), std::move(texts)), 2, 1, mapEvent);
  }

  // A back buffer, and so a mask screen, of this size.
  static void useScreen(int width, int height) {
    kitSetScreenMode(width, height, 32, 60);
    kitResetDrawingForScreen();
  }

  std::vector<int32_t> numbers() const {
    std::vector<int32_t> list;
    for (const Picture& p : pictureList.pictures) list.push_back(p.number);
    return list;
  }
  static Picture& numbered(int32_t number) {
    for (Picture& p : pictureList.pictures)
      if (p.number == number) return p;
    ADD_FAILURE() << "no picture " << number;
    return pictureList.pictures.front();
  }

  GameFolder folder_;

 private:
  InterpreterServices savedServices_;
  int32_t savedLanguage_ = 0;
};
