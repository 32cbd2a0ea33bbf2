#pragma once
// What one press of the window-size key does, decided from the numbers
// alone so the rule can be checked without a window: each press grows the
// window by one whole scale while the next scale fits the usable desktop;
// when it does not fit, the window is maximised without a caption; the
// press after that returns to scale 1.

enum class WindowSizeAction {
  ScaleOneFullScreen,  // full screen: scale 1, nothing else
  RestoreScaleOne,     // leave the maximised window for scale 1
  NextScale,           // restore and set `scale`
  Maximise,            // caption off, maximised
};

struct WindowSizeStep {
  WindowSizeAction action = WindowSizeAction::RestoreScaleOne;
  int scale = 1;  // the whole scale to set (1 unless NextScale)
};

struct WindowSizeSituation {
  bool windowed = true;   // "Game.ini" WindowModeFlag is 1
  double currentScale = 1.0;
  int workWidth = 0;      // usable desktop, real pixels
  int workHeight = 0;
  int screenWidth = 0;    // the game screen in window pixels
  int screenHeight = 0;
  bool maximised = false;
};

WindowSizeStep decideWindowSizeStep(const WindowSizeSituation& situation);
