// Glyphs drawn per second from a warm glyph cache: the cost of a frame of
// message-window text once its characters have been seen.

#include <benchmark/benchmark.h>

#include "platform/draw_state.h"
#include "platform/fonts.h"
#include "platform/pixels.h"
#include "platform/text_chars.h"
#include "platform/text_draw.h"

namespace {

constexpr std::string_view kLine = "勇者は旅立った。The hero set out at dawn! 魔王の城へ";

// Counts characters rather than bytes, relying on kitDecodeUtf8 to move pos past one character per
// call; the loop's ++n counts each one.
int glyphCount(std::string_view text) {
  int n = 0;
  for (size_t pos = 0; pos < text.size(); ++n) kitDecodeUtf8(text, pos);
  return n;
}

void drawLines(benchmark::State& state, int type, int edge) {
  kitResetDrawingForScreen();
  kitSetBlendMode(0, 255);
  const int32_t font = kitCreateFont("ＭＳ ゴシック", 24, 5, type, -1, edge);
  // A handle of zero or below means the font could not be made, so the benchmark is skipped before
  // its loop.
  if (font <= 0) {
    state.SkipWithError("no font");
    return;
  }
  // One draw before timing puts every glyph of kLine in the cache, so the loop measures only warm
  // draws.
  kitDrawTextWithFont(0, 0, kLine, 0xFFFFFFFFu, font, 0xFF000000u);  // warm the cache
  const int perLine = glyphCount(kLine);
  int64_t glyphs = 0;
  for (auto _ : state) {
    for (int row = 0; row < 10; ++row)
      kitDrawTextWithFont(8, 8 + row * 30, kLine, 0xFFFFFFFFu, font, 0xFF000000u);
    // Each iteration draws ten rows, so the total grows by ten lines' characters per pass;
    // glyphs/s divides it by the elapsed time.
    glyphs += 10 * perLine;
  }
  state.SetItemsProcessed(glyphs);
  state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
  kitDeleteAllFonts();
}

void BM_TextPlain(benchmark::State& state) { drawLines(state, 0, 0); }
void BM_TextAntialiased(benchmark::State& state) { drawLines(state, 34, 0); }
void BM_TextAntialiasedEdged(benchmark::State& state) { drawLines(state, 35, 2); }

}  // namespace

BENCHMARK(BM_TextPlain);
BENCHMARK(BM_TextAntialiased);
BENCHMARK(BM_TextAntialiasedEdged);
