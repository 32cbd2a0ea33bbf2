/*
 * Gives the test-play debug screens their backdrop, font and loop pacing. The background
 * constructor copies the current screen into a screen-sized graph, and draw() puts that copy back
 * under the darkening. debugScreenPoll paces one step of a screen's input loop.
 */
#include "app/debug_screen_style.h"

#include "core/screen_geometry.h"
#include "i18n/translate.h"
#include "platform/capture.h"
#include "platform/clock.h"
#include "platform/draw_graph.h"
#include "platform/draw_state.h"
#include "platform/fonts.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/primitives.h"
#include "platform/window.h"
#include "state/input_state.h"
#include "state/screen_state.h"
#include "state/system_state.h"

DebugScreenBackground::DebugScreenBackground() {
  // A failed graph leaves graph_ at -1. Then draw shows only the darkening over whatever is on
  // screen, and the destructor has nothing to release.
  graph_ = kitMakeDrawableGraph(screenWidth, screenHeight, 0);
  if (graph_ != -1) kitCopyScreenToGraph(0, 0, screenWidth, screenHeight, graph_);
}

DebugScreenBackground::~DebugScreenBackground() {
  if (graph_ != -1) kitReleaseHandle(graph_);
}

void DebugScreenBackground::draw() const {
  kitSetBlendMode(0, 255);
  if (graph_ != -1) kitDrawGraph(0, 0, graph_, 0);
  darkenDebugScreen();
}

void darkenDebugScreen() {
  kitSetBlendMode(1, 190);
  kitDrawBox(0, 0, screenWidth, screenHeight, kitMakeColor(0, 0, 0), 1);
  kitSetBlendMode(0, 255);
}

void applyDebugScreenFont() {
  kitSetDrawBrightness(255, 255, 255);
  kitSetDefaultFontName(translateUtf8(u"Meiryo"));
  kitSetDefaultFontSize(11);
  kitSetDefaultFontType(2);
  kitSetDefaultFontThickness(5);
}

void restoreGameFontSize() { kitSetDefaultFontSize(systemState.defaultFontSize); }

bool debugScreenPoll() {
  // Messages are checked before input is polled, so a closed window ends the loop at once, and
  // sceneState -1 records the close for the rest of the game.
  if (kitProcessMessages() != 0) {
    screenState.sceneState = -1;
    return false;
  }
  pollInput();
  kitWaitMs(16);
  return true;
}
