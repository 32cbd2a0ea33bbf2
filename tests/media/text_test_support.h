#pragma once
// Text drawing without a window: a recording kit that makes pretend fonts
// whose glyphs have simple widths (a single-byte character half the pixel
// size, any other character the whole size) and records every draw, with a
// fixture holding a small game state (screen, settings, palette) that each
// test can change.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "builder/database_writer.h"
#include "core/embedded_blocks.h"
#include "core/error_report.h"
#include "core/game_ini_settings.h"
#include "core/screen_geometry.h"
#include "data/database_model.h"
#include "data/game_basic_data.h"
#include "i18n/language.h"
#include "media/font_cache.h"
#include "media/graphic_registry.h"
#include "media/icon_table.h"
#include "media/report_once.h"
#include "media/text_kit.h"
#include "media/text_renderer.h"
#include "platform/text_chars.h"
#include "state/screen_state.h"
#include "state/system_state.h"

struct RecordedFont {
  std::string face;
  int size = 0;
  int thickness = 0;
  int type = 0;
  int edge = 0;
};

// One call of the kit: 'T' plain text, 'S' scaled, 'R' rotated, 'G' a graph
// stretched, 'H' a graph turned, 'F' a texture filter.
struct Draw {
  char call = 0;
  double x = 0, y = 0, x2 = 0, y2 = 0;
  double rateX = 1, rateY = 1, angle = 0;
  std::string text;
  uint32_t colour = 0, edge = 0;
  int32_t handle = 0;  // font or graph; the filter for 'F'
};

struct TextRecorder {
  std::map<int32_t, RecordedFont> fonts;  // live fonts
  std::vector<RecordedFont> created;
  std::vector<int32_t> released;
  std::set<std::string> available;  // faces the machine has
  std::set<std::string> failing;    // faces that cannot be made
  std::string installedFallback;
  std::vector<Draw> draws;
  int32_t nextFont = 1000;
  int drawResult = 0;  // what scaled and rotated draws return

  // The draws of text ('T', 'S', 'R') in order, shadows included.
  std::vector<Draw> texts() const {
    std::vector<Draw> out;
    for (const Draw& d : draws)
      if (d.call == 'T' || d.call == 'S' || d.call == 'R') out.push_back(d);
    return out;
  }
  // The text draws of one glyph that are not shadows (drawn in its own colour).
  std::vector<Draw> glyphs(uint32_t shadowColour) const {
    std::vector<Draw> out;
    for (const Draw& d : texts())
      if (!(d.colour == shadowColour && d.edge == shadowColour)) out.push_back(d);
    return out;
  }
  const Draw* firstText(std::string_view text) const {
    for (const Draw& d : draws)
      if ((d.call == 'T' || d.call == 'S' || d.call == 'R') && d.text == text) return &d;
    return nullptr;
  }
  const RecordedFont& fontOf(int32_t handle) const {
    static const RecordedFont none;
    auto found = fonts.find(handle);
    return found == fonts.end() ? none : found->second;
  }
};

inline TextRecorder& recorder() {
  static TextRecorder r;
  return r;
}

inline int recordedWidth(std::string_view text, int32_t font) {
  auto found = recorder().fonts.find(font);
  if (found == recorder().fonts.end()) return 0;
  int width = 0;
  for (size_t pos = 0; pos < text.size();) {
    const size_t before = pos;
    kitDecodeUtf8(text, pos);
    width += pos - before == 1 ? found->second.size / 2 : found->second.size;
  }
  return width;
}

inline Draw drawCall(char call, double x = 0, double y = 0) {
  Draw d;
  d.call = call;
  d.x = x;
  d.y = y;
  return d;
}

inline TextKit recordingKit() {
  TextKit kit;
  kit.createFont = [](std::string_view face, int size, int thickness, int type, int edge) -> int32_t {
    TextRecorder& r = recorder();
    if (r.failing.count(std::string(face))) return -1;
    RecordedFont f{std::string(face), size, thickness, type, edge};
    r.created.push_back(f);
    r.fonts[r.nextFont] = f;
    return r.nextFont++;
  };
  kit.releaseFont = [](int32_t font) {
    recorder().fonts.erase(font);
    recorder().released.push_back(font);
  };
  kit.isFontAvailable = [](std::string_view face) { return recorder().available.count(std::string(face)) != 0; };
  kit.installedFallbackFace = [] { return recorder().installedFallback; };
  kit.setFontCacheSize = [](int) {};
  kit.setDefaultFont = [](std::string_view, int, int, int) {};
  kit.textWidth = recordedWidth;
  kit.fontUsable = [](int32_t font) { return recorder().fonts.count(font) != 0; };
  kit.drawText = [](int x, int y, std::string_view text, uint32_t colour, int32_t font, uint32_t edge) {
    Draw d = drawCall('T', x, y);
    d.text = text, d.colour = colour, d.edge = edge, d.handle = font;
    recorder().draws.push_back(d);
    return recorder().fonts.count(font) ? 0 : -1;
  };
  kit.drawTextScaled = [](double x, double y, double rx, double ry, std::string_view text, uint32_t colour,
                          int32_t font, uint32_t edge) {
    Draw d = drawCall('S', x, y);
    d.rateX = rx, d.rateY = ry, d.text = text, d.colour = colour, d.edge = edge, d.handle = font;
    recorder().draws.push_back(d);
    return recorder().drawResult;
  };
  kit.drawTextRotated = [](int x, int y, double rx, double ry, double angle, uint32_t colour, int32_t font,
                           uint32_t edge, std::string_view text) {
    Draw d = drawCall('R', x, y);
    d.rateX = rx, d.rateY = ry, d.angle = angle, d.text = text, d.colour = colour, d.edge = edge, d.handle = font;
    recorder().draws.push_back(d);
    return recorder().drawResult;
  };
  kit.setDrawFilter = [](int filter) {
    Draw d = drawCall('F');
    d.handle = filter;
    recorder().draws.push_back(d);
  };
  kit.drawGraphStretched = [](int x1, int y1, int x2, int y2, int32_t graph) {
    Draw d = drawCall('G', x1, y1);
    d.x2 = x2, d.y2 = y2, d.handle = graph;
    recorder().draws.push_back(d);
    return 0;
  };
  kit.drawGraphRotated = [](int x, int y, double rx, double ry, double angle, int32_t graph) {
    Draw d = drawCall('H', x, y);
    d.rateX = rx, d.rateY = ry, d.angle = angle, d.handle = graph;
    recorder().draws.push_back(d);
    return 0;
  };
  return kit;
}

struct RecordedReport {
  std::string line1, line2, line3;
};
inline std::vector<RecordedReport>& textReports() {
  static std::vector<RecordedReport> reports;
  return reports;
}

// The palette colours of the fixture's System Database type 12.
inline uint32_t paletteEntry(int i) {
  static const uint32_t colours[] = {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00};
  return colours[i];
}

// The text state of a game at 640 x 480, scale 1, default settings, font
// size 24, three palette colours, font slots named "Face0" to "Face3".
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = {gameBasicData, systemState, screenState, systemDatabase, fontCache, iconTable,
              screenWidth,   screenHeight, screenScale, tileSize,       frameUnit, gameIniSettings.softModeFlag};
    savedLanguage_ = currentLanguage;
    currentLanguage = 0;
    recorder() = TextRecorder();
    recorder().available = {"Meiryo", "Face0", "Face1", "Face2", "Face3", "Other"};
    textReports().clear();
    setErrorReportHook([](const std::string& a, const std::string& b, const std::string& c) {
      textReports().push_back({a, b, c});
    });

    gameBasicData = GameBasicData();
    for (int slot = 0; slot < 4; ++slot)
      gameBasicData.stringSettings[static_cast<size_t>(3 + slot)] = "Face" + std::to_string(slot);
    screenWidth = 640, screenHeight = 480, screenScale = 1, tileSize = 32, frameUnit = 1;
    gameIniSettings.softModeFlag = 0;
    systemDatabase = Database();
    for (int t = 0; t < 13; ++t) {
      std::vector<DemoEntry> entries;
      if (t == 12) entries = {{"white", {255, 255, 255}, {}}, {"red", {255, 0, 0}, {}}, {"green", {0, 255, 0}, {}}};
      addDatabaseType(systemDatabase, "t" + std::to_string(t), {"r", "g", "b"}, {1000, 1001, 1002}, entries);
    }
    systemState = SystemState();
    systemState.defaultFontSize = 24;
    systemState.systemValue21 = 0;
    systemState.systemValue23 = 12;
    screenState = ScreenState();
    iconTable = IconTable();
    fontCache = FontCache();
    selectDefaultFont();
    recorder().created.clear();
    recorder().released.clear();
  }

  void TearDown() override {
    setErrorReportHook(nullptr);
    clearFontCache();
    releaseAllGraphics();
    forgetReportedCauses();
    currentLanguage = savedLanguage_;
    gameBasicData = saved_.basic;
    systemState = saved_.system;
    screenState = saved_.screen;
    systemDatabase = saved_.database;
    fontCache = saved_.fonts;
    iconTable = saved_.icons;
    screenWidth = saved_.width, screenHeight = saved_.height, screenScale = saved_.scale;
    tileSize = saved_.tile, frameUnit = saved_.unit;
    gameIniSettings.softModeFlag = saved_.softMode;
  }

  static void setVersion(int version) {
    gameBasicData.shortSettings[15] = static_cast<int16_t>(version);
    screenState = ScreenState();
  }

  // A renderer holding `text`, laid out, then drawn with everything revealed
  // unless a progress is given. The recorder holds the drawing pass only.
  static TextRenderer drawn(const std::string& text, double progress = 1000000.0, double angle = 0.0,
                            double scale = 1.0) {
    TextRenderer r;
    r.shownText = text;
    drawText(r, false, 0.0, 1.0, 1.0);
    r.progress = progress;
    recorder().draws.clear();
    drawText(r, true, angle, scale, scale);
    return r;
  }

  static std::string block(EmbeddedBlockKind kind, int32_t value = 0) { return encodeEmbeddedBlock(kind, value); }

 private:
  struct Saved {
    GameBasicData basic;
    SystemState system;
    ScreenState screen;
    Database database;
    FontCache fonts;
    IconTable icons;
    int32_t width, height, scale, tile, unit;
    int softMode;
  } saved_;
  TextKitScope kit_{recordingKit()};
  int savedLanguage_ = 0;
};
