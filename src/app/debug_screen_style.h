#pragma once
// What the two test-play debug screens share: the frozen screen image
// behind them, the darkening over it, their small font, and one wait step
// of their little input loops.

#include <cstdint>

// The screen as it was on entry, kept in a graph for the life of a screen.
class DebugScreenBackground {
 public:
  DebugScreenBackground();
  ~DebugScreenBackground();
  DebugScreenBackground(const DebugScreenBackground&) = delete;
  DebugScreenBackground& operator=(const DebugScreenBackground&) = delete;
  // Draws the kept image, then the darkening.
  void draw() const;

 private:
  int32_t graph_ = -1;
};

// A black box over the whole window with blend alpha 190, then blending
// off.
void darkenDebugScreen();
// The listing's font and a neutral brightness.
void applyDebugScreenFont();
// Back to the game's default font size on leaving.
void restoreGameFontSize();
// Polls the input and waits 16 ms. False, with sceneState -1, once the
// window has closed.
bool debugScreenPoll();

// Counts the polls a button is held; more than `threshold` acts like a push
// on every further poll.
struct HoldCounter {
  int polls = 0;
  bool update(bool held, int threshold) {
    polls = held ? polls + 1 : 0;
    return polls > threshold;
  }
};
