#pragma once
// The debug window of test play: a small window beside the game that shows
// the end of the debug log and has a button that saves the whole log to
// "DebugLog.txt". F3 opens and closes it; "Use_Debug_Window" opens it at
// start-up. Without a display it stays closed on screen, while its flags
// and the log tail behave as with one.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/debug_log_scroll.h"
#include "platform/window.h"

// Set by whatever appends to the debug log; the frame body refreshes the
// window at the end of a frame only while it is set.
extern uint8_t debugLogChanged;

bool isDebugWindowOpen();
// Places and shows the window, empties the debug log.
void openDebugWindow();
void closeDebugWindow();
// Shows the log's tail again; always clears debugLogChanged.
void refreshDebugWindow();

// The part of the log the window shows: the last `maxBytes` bytes (all of
// a shorter log), the cut moved forward to a character boundary of the
// code-page text, up to the first zero byte, with the backslash markers
// turned into backslashes. `doubleByte` tells that the code page has
// two-byte characters.
std::string debugLogTail(const std::string& log, size_t maxBytes, bool doubleByte);
inline constexpr size_t kDebugLogTailBytes = 2000;

inline constexpr int kDebugWindowWidth = 200;
inline constexpr int kDebugWindowHeight = 480;
// Where the window goes: level with the main window's top, 2 pixels right
// of it, but never past the right edge of the display holding the main
// window (it then overlaps the game), and never off that display.
KitDisplayBounds placeDebugWindow(const KitDisplayBounds& mainWindow, const KitDisplayBounds& display);

// Draws what the window shows (the log text in UTF-8 in its box with the
// scroll bars, the key hint and the save button) into a drawable graph of
// the window's size; the drawing state is left as it was. False when no
// font or no such graph. Without a scroll state the box shows the last
// lines that fit.
bool drawDebugWindowPage(int32_t graph, const std::string& utf8Tail);
bool drawDebugWindowPage(int32_t graph, const std::string& utf8Tail, const DebugLogScroll& scroll);

// The scroll state of the open window's log box, and the mouse input that
// moves it: the window's own handlers call these, in window pixels, and
// they work the same without a display. A press on neither bar may press
// the save button.
const DebugLogScroll& debugWindowScroll();
void debugWindowPress(int x, int y);
void debugWindowDrag(int x, int y);
void debugWindowRelease(int x, int y);
void debugWindowWheel(int dx, int dy);
