#include "app/window_size_step.h"

WindowSizeStep decideWindowSizeStep(const WindowSizeSituation& s) {
  if (!s.windowed) return {WindowSizeAction::ScaleOneFullScreen, 1};
  if (s.maximised) return {WindowSizeAction::RestoreScaleOne, 1};
  // A scale a hair below a whole number (1.999...) still counts as that
  // number.
  const int n = static_cast<int>(s.currentScale + 0.01);
  const double next = n + 1.01;
  if (s.workWidth >= s.screenWidth * next && s.workHeight >= s.screenHeight * next)
    return {WindowSizeAction::NextScale, n + 1};
  return {WindowSizeAction::Maximise, 1};
}
