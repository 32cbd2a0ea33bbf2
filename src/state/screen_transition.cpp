/*
 * Holds the two screen-sized graphs of a transition and draws the transition over the screen each
 * frame. The captured picture is either faded out or wiped through the rule graph.
 * createTransitionBuffers drops both graphs and records a size, and the two buffer getters make
 * each graph again at that size when it is first asked for.
 */
#include "core/screen_geometry.h"
#include "platform/capture.h"
#include "platform/draw_graph.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "state/screen_state.h"

void ScreenState::createTransitionBuffers() {
  kitReleaseHandle(transitionGraph);
  kitReleaseHandle(savedScreenGraph);
  transitionGraph = 0;
  savedScreenGraph = 0;
  pendingCommonEvent = -1;
  // Sizes round down to a whole multiple of the scale, so width 641 at scale 2 gives 640. A scale
  // of 0 or less counts as 1.
  const int32_t s = screenScale > 0 ? screenScale : 1;
  transitionBufferWidth = s * (screenWidth / s);
  transitionBufferHeight = s * (screenHeight / s);
}

int32_t ScreenState::transitionBuffer() {
  // Returns 0 while no size has been recorded.
  if (transitionGraph == 0 && transitionBufferWidth > 0)
    transitionGraph = kitMakeGraph(transitionBufferWidth, transitionBufferHeight);
  return transitionGraph;
}

int32_t ScreenState::savedScreenBuffer() {
  if (savedScreenGraph == 0 && transitionBufferWidth > 0)
    savedScreenGraph = kitMakeGraph(transitionBufferWidth, transitionBufferHeight);
  return savedScreenGraph;
}

void ScreenState::drawTransition() {
  if (transitionActive == 0) return;
  kitSetDrawBrightness(255, 255, 255);
  if (transitionDrawTimeLeft >= 0 && transitionFrames > 0) {
    // Computed in 64 bits. With 10 of 20 frames left it gives 127, so the faded picture thins as
    // time runs out.
    const auto t = static_cast<int32_t>(static_cast<int64_t>(transitionDrawTimeLeft) * 255 / transitionFrames);
    if (transitionFade != 0) {
      kitSetBlendMode(1, t);
      kitDrawGraph(0, 0, transitionBuffer(), 0);
    } else {
      kitSetBlendMode(1, 255);
      kitDrawGraphWithRule(0, 0, transitionBuffer(), transitionRuleGraph, 255 - t, 64, 0);
    }
    return;
  }
  // Once the time is used up, a held transition restarts instead of ending.
  if (transitionHold != 0) {
    // A held transition runs again over the screen as it is now.
    kitCopyScreenToGraph(0, 0, screenWidth, screenHeight, transitionBuffer());
    transitionHold = 0;
    drawSuppressed = 0;
    transitionTimeLeft = transitionFrames;
    transitionDrawTimeLeft = transitionFrames;
    return;
  }
  transitionActive = 0;
  transitionFade = -1;
  // A rule graph that is still held as ruleGraph is left for loadTransitionRule to release.
  if (transitionRuleGraph != ruleGraph) {
    kitReleaseHandle(transitionRuleGraph);
    transitionRuleGraph = -1;
  }
}
