#pragma once
// Sprites and scroll layers drawn onto a small black back buffer from
// solid-colour images that each test writes into a temporary game folder.
// The map is made by code (world_fixture.h); the registry, the System
// Database and the kit's draw state are put back afterwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "builder/database_writer.h"
#include "core/game_ini_settings.h"
#include "data/database_model.h"
#include "media/game_folder_support.h"
#include "media/graphic_registry.h"
#include "platform/back_buffer_support.h"
#include "world/character_sprite.h"
#include "world/scene_view.h"
#include "world/world_fixture.h"

inline uint32_t argb(int r, int g, int b, int a = 255) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

class SpriteTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    savedDatabase_ = systemDatabase;
    savedIni_ = gameIniSettings;
    releaseAllGraphics();
    setScreen(64, 64);
  }
  void TearDown() override {
    releaseAllGraphics();
    systemDatabase = savedDatabase_;
    gameIniSettings = savedIni_;
    resetKit();
    WorldTest::TearDown();
  }

  static void resetKit() { resetKitDrawState(); }
  // A black back buffer of w x h game pixels, 32-pixel tiles, scale 1.
  static void setScreen(int w, int h) {
    useBackBuffer(w, h);
    tileSize = 32;
  }
  static void fillScreen(uint32_t rgb) { fillBackBuffer(rgb); }
  static uint32_t at(int x, int y) { return backBufferAt(x, y); }
  static int red(uint32_t c) { return int(c >> 16 & 0xFF); }
  static int green(uint32_t c) { return int(c >> 8 & 0xFF); }
  static int blue(uint32_t c) { return int(c & 0xFF); }

  // Each channel of the pixel at (x, y) within `tolerance` of (r, g, b).
  static ::testing::AssertionResult pixelNear(int x, int y, int r, int g, int b, int tolerance = 1) {
    const uint32_t c = at(x, y);
    if (std::abs(red(c) - r) <= tolerance && std::abs(green(c) - g) <= tolerance && std::abs(blue(c) - b) <= tolerance)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << "," << y << ") is " << red(c) << "," << green(c) << ","
                                         << blue(c) << " not " << r << "," << g << "," << b;
  }

  // The view of the running game, mask screen unused.
  static SceneView view() { return currentSceneView(false); }

  // System Database type `type` with one text field and, optionally, number
  // fields after it; earlier types are made empty.
  void setLayerImages(const std::vector<DemoEntry>& entries, int numberFields) {
    std::vector<std::string> names{"file"};
    std::vector<int32_t> kinds{2000};
    for (int i = 0; i < numberFields; ++i) {
      names.push_back("n" + std::to_string(i));
      kinds.push_back(1000 + i);
    }
    ensureTypes(13);
    addDatabaseType(systemDatabase, "images", names, kinds, entries);
  }
  void setShadows(const std::vector<std::string>& files) {
    std::vector<DemoEntry> entries;
    for (const std::string& f : files) entries.push_back({"", {}, {f}});
    ensureTypes(9);
    addDatabaseType(systemDatabase, "shadows", {"file"}, {2000}, entries);
  }

  GameFolder folder_;

 private:
  // Types 0 .. type - 1 (empty), so that the next type added is `type`.
  static void ensureTypes(int type) {
    systemDatabase = Database();
    systemDatabase.kind = kSystemDatabase;
    for (int t = 0; t < type; ++t) addDatabaseType(systemDatabase, "t" + std::to_string(t), {"f"}, {1000}, {});
  }

  Database savedDatabase_;
  GameIniSettings savedIni_;
};
