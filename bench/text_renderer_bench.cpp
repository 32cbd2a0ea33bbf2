// A full message-window redraw through drawText: 20 lines of mixed Japanese
// and Latin text with colour changes and an icon, with the game's fonts from
// a warm font cache. Reports glyphs drawn per second; the time per
// iteration is one full redraw (the layout is made once, as windows do).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "frame_bench_support.h"
#include "core/embedded_blocks.h"
#include "core/screen_geometry.h"
#include "data/database_model.h"
#include "media/font_cache.h"
#include "media/icon_table.h"
#include "media/text_renderer.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/window.h"
#include "state/system_state.h"

namespace {

const char* const kLines[] = {
    "勇者は旅立った。The hero set out",  "at dawn, toward the castle 魔王の城",
    "「ここから先は危険だ」と村長は言った。", "Take this sword, it will guide you.",
};

void setUpGame() {
  fillTextPalette();
  systemState.defaultFontSize = 16;  // 20 lines of 16 + 6 pixels fit a 480-pixel screen
  std::vector<uint32_t> pixels(24 * 24, 0xFFCC8844u);
  iconTable.icons = {{}, {kitCreateGraphFromPixels(pixels.data(), 24, 24, true), 24, 24}};
  selectDefaultFont();
}

// 20 lines, five colour codes spread over them, an icon on line 3.
std::string windowText(int& glyphs) {
  std::string text;
  glyphs = 0;
  for (int line = 0; line < 20; ++line) {
    if (line % 4 == 1) text += encodeEmbeddedBlock(kBlockColor, line % 7 + 1);
    if (line == 3) {
      text += encodeEmbeddedBlock(kBlockIcon, 1);
      ++glyphs;
    }
    const std::string body = kLines[line % 4];
    text += body;
    for (size_t pos = 0; pos < body.size(); ++glyphs) {
      const unsigned char c = static_cast<unsigned char>(body[pos]);
      pos += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
    if (line % 4 == 1) text += encodeEmbeddedBlock(kBlockColor, 0);
    if (line < 19) text += "\n";
  }
  return text;
}

void BM_MessageWindowRedraw(benchmark::State& state) {
  screenWidth = static_cast<int32_t>(state.range(0));
  screenHeight = static_cast<int32_t>(state.range(1));
  screenScale = static_cast<int32_t>(state.range(2));
  kitSetScreenMode(screenWidth, screenHeight, 32, 60);
  kitSetDrawTarget(-2);
  kitSetBlendMode(1, 255);
  setUpGame();
  systemState.systemValue21 = static_cast<int32_t>(state.range(3));  // shadow offset; 0 draws none

  int glyphs = 0;
  TextRenderer r;
  r.shownText = windowText(glyphs);
  r.originX = 16.0f * screenScale;
  r.originY = 8.0f * screenScale;
  drawText(r, false, 0, 1, 1);
  r.progress = 1000000;
  drawText(r, true, 0, 1, 1);  // warm the font cache and the glyphs
  int64_t drawn = 0;
  for (auto _ : state) {
    drawText(r, true, 0, 1, 1);
    drawn += glyphs;
  }
  state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kIsRate);
  state.counters["glyphs/redraw"] = glyphs;
  clearFontCache();
  kitReleaseHandle(iconTable.icons[1].handle);
  iconTable = IconTable();
}

}  // namespace

// Screen width, height, scale, shadow offset.
BENCHMARK(BM_MessageWindowRedraw)
    ->Args({640, 480, 1, 0})
    ->Args({1280, 720, 1, 0})
    ->Args({640, 480, 1, 2})
    ->Args({1280, 720, 1, 2})
    ->Unit(benchmark::kMicrosecond);
