/*
 * Moves a window's reveal point forward once per update and tells whether the revealed count, plus
 * the extra bytes, covers the whole working text.
 */
#include "media/window_typing.h"

#include <algorithm>
#include <cmath>

#include "core/screen_geometry.h"

namespace {
// Far beyond any text a window holds, and still exact as a double.
constexpr double kProgressLimit = 50'000'000.0;
}  // namespace

void advanceTypewriter(TextRenderer& renderer) {
  TextRenderer& r = renderer;
  r.previousProgress = r.progress;
  if (!r.keyWaitPending && r.timedWaitFrames <= 0) {
    if (r.displaySpeed > 0)
      r.progress = std::min(kProgressLimit, r.progress + frameUnit * r.displaySpeed / 30.0);
    else
      r.progress = kProgressLimit;
  }
  if (r.timedWaitFrames >= 1) r.timedWaitFrames -= frameUnit;
}

bool textWhollyShown(const TextRenderer& renderer) {
  const double shown = std::trunc(renderer.progress) + renderer.extraBytes;
  return shown >= static_cast<double>(renderer.workText.size());
}
