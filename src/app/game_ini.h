#pragma once
// "Game.ini": the player's machine settings beside the executable. Read
// leniently (keys anywhere, in any order, blanks ignored), written safely.

#include <string>

#include "core/game_ini_settings.h"

// The settings a text holds, with `start` the value of the "Start" key;
// missing keys give their defaults.
GameIniSettings parseGameIni(const std::string& text, int* start);
// The file's text for the settings, with the given "Start" and "FrameSkip".
// `format` is the (translated) format of the file.
std::string formatGameIni(const GameIniSettings& settings, int start, int frameSkip, const std::string& format);
// The untranslated format text of the file.
extern const char* const gameIniFormat;

// Reads exeFolder + "Game.ini" into gameIniSettings and the five values.
// Never fails: a missing or unreadable file gives all defaults.
void readGameIni(int* start, int* softMode, int* windowMode, int* seAndBgm, int* frameSkip);
// Writes the file safely; false (after a message box) when it failed, and
// the old file is then left as it was.
bool writeGameIni(int startValue, int frameSkipValue);

enum class GameIniWrite { Unchanged, Written, Queued, Failed };
// The same, but not when the file already holds that text. With `aside`
// the write goes to the writer thread (for a start whose last write just
// succeeded, so the main thread does not wait for the disk again).
GameIniWrite writeGameIniIfChanged(int startValue, int frameSkipValue, bool aside);
