#pragma once
// One plain second window beside the main one (the debug window): it shows
// a graph the program drew, and reports its close box and mouse clicks to
// handlers that run on the main thread from kitProcessMessages. Input in it
// never reaches the game's input devices. Without a display (the dummy
// video driver) it does not open.

#include <cstdint>
#include <string>

#include "platform/window.h"

// Called after the pump has handled its events, never in the middle, in
// the order the events came. Positions are window pixels; a drag goes on
// reporting moves when the mouse leaves the window.
struct KitSideWindowHandlers {
  void (*closeRequested)() = nullptr;
  void (*clicked)(int x, int y) = nullptr;  // the left button went down
  void (*released)(int x, int y) = nullptr;  // the left button came up
  // The mouse moved while the left button was held; of several moves in
  // one pump only the last is reported.
  void (*dragged)(int x, int y) = nullptr;
  // Wheel notches: dy > 0 turned away from the user, dx > 0 to the right.
  void (*wheel)(int dx, int dy) = nullptr;
};

// Opens the window at (x, y) on the desktop with the given size, not taking
// the keyboard focus from the main window. 0, or -1 when there is no
// display or it cannot be made. An open one is closed first.
int kitOpenSideWindow(const std::string& utf8Title, int x, int y, int width, int height,
                      const KitSideWindowHandlers& handlers);
// Closes it (nothing when none is open). Always 0.
int kitCloseSideWindow();
// Non-zero while it is open.
int kitIsSideWindowOpen();
// Shows the whole of a graph in it, 1:1. 0, or -1 without a window or graph.
int kitShowGraphInSideWindow(int32_t graph);

// The rectangle of the main window on the desktop (outer position, inner
// size) and of the display that holds it. 0, or -1 without a window.
int kitGetMainWindowRect(KitDisplayBounds* rect);
int kitGetMainWindowDisplayBounds(KitDisplayBounds* bounds);
