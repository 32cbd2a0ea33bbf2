#pragma once
// The player's machine settings from "Game.ini" as the running program sees
// them. Subsystems read and change them (frame skip, window mode, proxy);
// the application reads the file at start-up and writes it back at shutdown.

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
  // "SoundFont": the sound font for MIDI music, "" for the system's own.
  std::string soundFont;
};

extern GameIniSettings gameIniSettings;
