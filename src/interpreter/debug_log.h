#pragma once
// Lines of the debug window's log written by scripts: watched writes and
// debug texts, each ending in the place of the command that wrote it.

#include <string>

// " -->[MapEv<id>/Common<n>/<line>line]" of the running command (the map
// event and common event only when one runs), translated.
std::string debugLogLocation();

// While the debug window is open: appends the UTF-8 text converted to the
// game's code page, then CR LF.
void appendDebugLogLine(const std::string& utf8Line);

// The window shows the log again.
void noteDebugLogChanged();
