// A line of anti-aliased text through the kit, plain and with an edge, from
// a warm glyph cache: edged text should cost about what plain text costs.

#include <benchmark/benchmark.h>

#include "platform/draw_state.h"
#include "platform/fonts.h"
#include "platform/text_draw.h"
#include "platform/window.h"

namespace {

void textLine(benchmark::State& state, int type, int edge) {
  kitSetScreenMode(1280, 720, 32, 60);
  kitSetDrawTarget(-2);
  kitSetBlendMode(1, 255);
  int32_t font = kitCreateFont("ＭＳ ゴシック", 24, 5, type, -1, edge);
  const char* line = "The hero set out at dawn 勇者は旅立った。Take this sword.";
  for (auto _ : state) kitDrawTextWithFont(10, 10, line, 0xFFFFFFFFu, font, 0xFF000000u);
  kitDeleteAllFonts();
  kitSetBlendMode(0, 255);
}

void BM_TextLinePlain(benchmark::State& state) { textLine(state, 2, 0); }
void BM_TextLineEdged(benchmark::State& state) { textLine(state, 3, 2); }

BENCHMARK(BM_TextLinePlain)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TextLineEdged)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
