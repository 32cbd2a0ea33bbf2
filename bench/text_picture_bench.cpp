// A frame of 100 text pictures of 20 characters (Japanese and Latin, one
// colour code each) over a 1280 x 720 screen on one drawing thread, as a
// status display would have them: 10 of them show a new text every frame
// (laid out and measured again), then every picture is updated and drawn.
// Reports the time per frame beside a memcpy of the frame's bytes measured
// in the same run; the goal is under 2 ms per frame. BM_TextPictureLookFrame
// moves or turns every picture every frame instead.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/embedded_blocks.h"
#include "frame_bench_support.h"
#include "media/font_cache.h"
#include "pictures/picture.h"
#include "pictures/picture_draw.h"
#include "pictures/picture_show_text.h"
#include "pictures/picture_update.h"
#include "state/system_state.h"

namespace {

constexpr int kTextPictures = 100;
constexpr int kChangingEachFrame = 10;
constexpr int32_t kNeutral = 100 * 65536 + 100 * 256 + 100;

void setUpPalette() {
  fillTextPalette();
  systemState.defaultFontSize = 18;
  selectDefaultFont();
}

// 20 characters: a name, a colour code, a counter that changes per frame.
std::string statusText(int index, int counter) {
  static const char* const kNames[] = {"勇者", "魔法使い", "僧侶", "戦士"};
  std::string text = kNames[index % 4];
  text += encodeEmbeddedBlock(kBlockColor, index % 7 + 1);
  text += " HP ";
  std::string number = std::to_string(1000 + (counter + index * 37) % 9000);
  text += number + "/9999 ";
  // Pad to 20 characters with full-width ones.
  static const char* const kPad = "残";
  const size_t nameCharacters = index % 4 == 1 ? 4 : 2;
  for (size_t shown = nameCharacters + 4 + number.size() + 6; shown < 20; ++shown) text += kPad;
  return text;
}

void showText(Picture& p, int index, int counter) {
  const int32_t x = (index % 5) * 250 + 10, y = (index / 5) * 35 + 5;
  setUpPictureShowText(p, x, y, 1, 255, 0, 0, 100, 100, 0, 0, kNeutral, 0, 0, statusText(index, counter));
}

void BM_TextPictureFrame(benchmark::State& state) {
  setUpFrameScreen(kFrameW, kFrameH);
  setUpPalette();

  std::vector<Picture> pictures(kTextPictures);
  for (int i = 0; i < kTextPictures; ++i) {
    pictures[static_cast<size_t>(i)].number = i;
    showText(pictures[static_cast<size_t>(i)], i, 0);
  }
  int counter = 0;
  // Warm the fonts and glyphs, as a running game has them.
  for (Picture& p : pictures) {
    updatePicture(p);
    drawPicture(p, 1);
  }
  LoopClock clock;
  for (auto _ : state) {
    ++counter;
    kitClearDrawTarget();
    for (int k = 0; k < kChangingEachFrame; ++k) {
      const int index = (counter * kChangingEachFrame + k) % kTextPictures;
      showText(pictures[static_cast<size_t>(index)], index, counter);
    }
    for (Picture& p : pictures) {
      updatePicture(p);
      drawPicture(p, 1);
    }
  }
  reportFrameBesideMemcpy(state, clock, kFrameW, kFrameH);
  clearFontCache();
  kitSetDrawThreads(0);
}

BENCHMARK(BM_TextPictureFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 100 pictures with a look that changes every frame, so each is
// walked every frame and none can be kept: /0 every picture moved a pixel,
// /1 every picture turned a degree.
void BM_TextPictureLookFrame(benchmark::State& state) {
  setUpFrameScreen(kFrameW, kFrameH);
  setUpPalette();
  const bool turned = state.range(0) == 1;

  std::vector<Picture> pictures(kTextPictures);
  for (int i = 0; i < kTextPictures; ++i) {
    pictures[static_cast<size_t>(i)].number = i;
    showText(pictures[static_cast<size_t>(i)], i, 0);
  }
  for (Picture& p : pictures) {
    updatePicture(p);
    drawPicture(p, 1);
  }
  int counter = 0;
  LoopClock clock;
  for (auto _ : state) {
    ++counter;
    kitClearDrawTarget();
    for (Picture& p : pictures) {
      if (turned) {
        p.targetAngle = p.startAngle = counter % 360 * 10;
      } else {
        p.targetX = p.startX = (p.number % 5) * 250 + 10 + counter % 2;
      }
      updatePicture(p);
      drawPicture(p, 1);
    }
  }
  reportFrameBesideMemcpy(state, clock, kFrameW, kFrameH);
  clearFontCache();
  kitSetDrawThreads(0);
}

BENCHMARK(BM_TextPictureLookFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
