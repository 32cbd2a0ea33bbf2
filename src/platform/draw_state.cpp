#include "platform/draw_state.h"

#include <algorithm>

#include "platform/blend.h"
#include "platform/draw_batch.h"
#include "platform/draw_views.h"
#include "platform/pixels.h"

KitDrawState kitCurrentDrawState;
uint32_t kitDrawStateChanges = 0;

namespace {
KitDrawState& currentState() { return kitCurrentDrawState; }
int clamp255(int v) { return std::clamp(v, 0, 255); }
}  // namespace

int kitSetBlendMode(int mode, int param) {
  switch (mode) {
    case 0: case 1: case 2: case 3: case 4: case 10: case 11: break;
    default: return -1;
  }
  currentState().blendMode = mode;
  currentState().blendParam = clamp255(param);
  kitNoteDrawStateChange();
  return 0;
}

int kitSetDrawBrightness(int red, int green, int blue) {
  currentState().red = clamp255(red);
  currentState().green = clamp255(green);
  currentState().blue = clamp255(blue);
  kitNoteDrawStateChange();
  return 0;
}

int kitSetDrawFilter(int mode) {
  currentState().filter = mode == 0 ? 0 : (mode == 1 || mode == 2 ? mode : 1);
  return 0;
}

uint32_t kitMakeColor(int red, int green, int blue) {
  return 0xFF000000u | (uint32_t(clamp255(red)) << 16) | (uint32_t(clamp255(green)) << 8) |
         uint32_t(clamp255(blue));
}

int kitSetDrawTarget(int32_t target) {
  if (target != kKitBackBuffer) {
    KitGraph* g = kitGraphOf(target);
    if (!g || !g->drawable) return -1;
  }
  currentState().target = target;
  return 0;
}

int32_t kitGetDrawTarget() {
  // A released target falls back to the back buffer rather than leaving
  // every later draw pointed at a dead handle.
  if (currentState().target != kKitBackBuffer && !kitGraphOf(currentState().target)) currentState().target = kKitBackBuffer;
  return currentState().target;
}

int kitClearDrawTarget(int x1, int y1, int x2, int y2) {
  KitView v;
  if (!kitTargetView(v)) return -1;
  // A rectangle wholly outside the target clears nothing.
  if (!kitClipRect(v, x1, y1, x2, y2)) return 0;
  uint32_t fill = v.alpha ? 0u : 0xFF000000u;
  for (int y = y1; y < y2; ++y) std::fill(v.row(y) + x1, v.row(y) + x2, fill);
  return 0;
}

int kitClearDrawTarget() {
  // The screen is nearly always covered by opaque chips next: the clear is
  // owed and paid only where they leave the screen uncovered.
  if (kitGetDrawTarget() == kKitBackBuffer && !kitReferenceDrawing()) {
    kitFlushDraws();  // a recorded draw must not land on a pixel cleared later
    kitOweBackBufferClear(kitOwingBackBuffer());
    return 0;
  }
  return kitClearDrawTarget(0, 0, 1 << 30, 1 << 30);
}
