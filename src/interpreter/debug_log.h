#pragma once
// Lines of the debug window's log written by scripts: watched writes and
// debug texts, each ending in the place of the command that wrote it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// " -->[MapEv<id>/Common<n>/<line>line]" of the running command (the map
// event and common event only when one runs), translated.
std::string debugLogLocation();

// While the debug window is open: appends the UTF-8 text converted to the
// game's code page, then CR LF.
void appendDebugLogLine(const std::string& utf8Line);

// The window shows the log again.
void noteDebugLogChanged();

// The log keeps the newest text in memory (`debugLog`) and moves older text
// to a scratch file once memory would hold more than a bound, so a game
// that writes debug texts without end cannot fill memory through it, and
// the saved log is still the whole log. Without a scratch file the older
// text is dropped.
void keepDebugLogBounded();
// Empties the log, in memory and on disk.
void emptyDebugLog();
// Bytes of the whole log: on disk, then in memory.
int64_t wholeDebugLogBytes();
// Up to `count` bytes of the whole log from `offset` into `into` (replacing
// what it held); false when the text on disk could not be read.
bool readDebugLogPiece(int64_t offset, size_t count, std::string& into);
// Bytes of the log on disk and bytes dropped for want of a disk, for tests.
int64_t debugLogBytesOnDisk();
int64_t debugLogBytesDropped();

// For tests: the most capacity `debugLog` may hold, and the newest bytes it
// keeps when older text goes to disk; 0, 0 restores the usual bounds.
void setDebugLogMemoryBound(size_t most, size_t kept);
