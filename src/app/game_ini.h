#pragma once
// "Game.ini": the player's machine settings beside the executable. Read
// leniently (keys anywhere, in any order, blanks ignored), written safely.

#include <string>

struct GameIniSettings {
  int softModeFlag = 0;
  int windowModeFlag = 1;
  int seAndBgm = 3;
  int frameSkip = 0;
  std::string proxy;
  std::string proxyPort;
  int screenShotFlag = 1;
  int f12Reset = 1;
  int displayNumber = 0;
  int oldDirectXUse = 0;
  int clipBoardUse = 1;
  int mainTextToClipBoard = 0;
  int selectedTextToClipBoardF2 = 0;
};

extern GameIniSettings gameIniSettings;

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
