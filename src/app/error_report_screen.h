#pragma once
// How the running player shows an error report: it appends the three lines
// to "Game_ErrorLog.txt" in the game folder, draws them on a band across the
// middle of the screen, adds them with the running event's location to
// `debugLog`, keeps them as the screen state's last error text and holds the
// game until the player presses the decide button or clicks (without a
// display, where no one could answer, it does not hold). Closing the window
// meanwhile ends the game. Reports are swallowed while no game runs
// (sceneState 0 or below) and while the game state is being replaced.

#include <cstddef>
#include <string>

// Makes reportError show reports this way (start-up does it once).
void installErrorReportScreen();
// The report itself, as reportError calls it once installed.
void presentErrorReport(bool flushSaves, std::string line1, std::string line2, std::string line3);

// Writes `debugLog` to "DebugLog.txt" in the game folder, opens it with the
// desktop's program for text and reports that it was saved.
void saveDebugLog();

// What the report asks of the window, the input and the desktop. Tests
// replace it so that a report never blocks or presents; every entry must be
// set.
struct ErrorReportDevices {
  int (*isClosingWindow)();      // non-zero: the kit is closing the window
  int (*processMessages)();      // 0, or -1 once the window was closed
  void (*pollInput)();           // one poll into inputState
  int (*waitMs)(int ms);
  int (*flipScreen)();
  void (*handleFunctionKeys)();  // runs when F11 or F12 ends the wait
  int (*openWithDefaultProgram)(const std::string& path);
  int (*showsNothing)();         // non-zero: no display, no one to answer
};
// The kit's own devices.
const ErrorReportDevices& kitErrorReportDevices();
// Null restores the kit's devices. The caller keeps `devices` alive while
// it is installed.
void setErrorReportDevices(const ErrorReportDevices* devices);

// The byte position at which a line too wide for the screen is split into
// two rows: about half its length, moved back to the start of the character
// or embedded block it would fall into (forward past the first one when
// that alone reaches the middle).
size_t reportSplitPosition(const std::string& line);
