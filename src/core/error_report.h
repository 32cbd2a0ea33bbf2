#pragma once
// The program-wide error report: every run-time error or warning in game
// data or event commands goes through reportError.
//
// While a game runs, the application's report appends the three lines to
// "Game_ErrorLog.txt" in the game folder, shows them over the screen, adds
// them with the running event's location to `debugLog` and holds the game
// until the player answers. The application installs that report at
// start-up; before then, and while the game state is being replaced, reports
// are swallowed, as no game runs that could show them.

#include <cstdint>
#include <string>

// `flushSaves` writes pending save-file changes first; only reports raised
// while a save file is opened or written pass false. Lines are UTF-8 and
// may hold line feeds; callers usually pass formatProcessingLocation() in
// the second or third. Main thread only; may block until the player answers.
void reportError(bool flushSaves, std::string line1, std::string line2 = {}, std::string line3 = {});

// The microsecond clock (kitGetUs) when the last shown report ended, the
// lowest int64 value before any. A report may hold the game for minutes
// until the player answers; what measures the game's own time starts again
// from here.
int64_t errorReportEndedUs();

// How the running program shows a report. A presenter that holds the game
// until the player answers runs that wait through kitWaitOnUser, so that
// it is not counted as the game's own time.
using ErrorPresenter = void (*)(bool flushSaves, std::string line1, std::string line2, std::string line3);
// Null swallows reports again.
void setErrorPresenter(ErrorPresenter presenter);

// Lets tests see reports without a window: while set, reports go to the hook
// and nothing else happens.
using ErrorReportHook = void (*)(const std::string& line1, const std::string& line2, const std::string& line3);
void setErrorReportHook(ErrorReportHook hook);

// Appends one line and CR LF to the error log in the game folder (line feeds
// inside it become CR LF). True when it was written on the first attempt;
// otherwise the file is deleted and started afresh once, and false returned.
bool appendErrorLog(const std::string& line);
