/*
 * Reading and writing of "Game.ini" text. parseGameIni turns text into GameIniSettings and, when
 * given a pointer, reports the Start value through it. formatGameIni writes the settings, the
 * start value and the frame skip through a format string. The tests cover the defaults, lenient
 * matching of keys and values, the proxy line's trimming, the end of the text at a zero byte, a CR
 * LF round trip, line breaks inside a proxy, and the fallback for a broken format.
 */
#include "app/game_ini.h"

#include <gtest/gtest.h>

TEST(GameIni, MissingFileOrKeysGiveDefaults) {
  int start = 7;
  // Start is written as 0 even from empty text, replacing the 7.
  GameIniSettings s = parseGameIni("", &start);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(s.windowModeFlag, 1);
  EXPECT_EQ(s.seAndBgm, 3);
  EXPECT_EQ(s.screenShotFlag, 1);
  EXPECT_EQ(s.f12Reset, 1);
  EXPECT_EQ(s.clipBoardUse, 1);
  EXPECT_EQ(s.softModeFlag, 0);
  EXPECT_TRUE(s.proxy.empty());
}

TEST(GameIni, LenientReading) {
  struct Case {
    const char* text;
    int GameIniSettings::*field;
    int expected;
  };
  const Case cases[] = {
      {"XSoftModeFlag=1\r\n", &GameIniSettings::softModeFlag, 1},   // found inside another word
      {"Display_Number=12\r\n", &GameIniSettings::displayNumber, 1},  // one character is read
      {"FrameSkip=12\r\n", &GameIniSettings::frameSkip, 1},
      {"WindowModeFlag=-1\r\n", &GameIniSettings::windowModeFlag, -1},  // two characters
      {"WindowModeFlag=0\r\n", &GameIniSettings::windowModeFlag, 0},
      {"S E a n d B G M = 2\r\n", &GameIniSettings::seAndBgm, 2},  // blanks removed first
      {"SEandBGM=x\r\n", &GameIniSettings::seAndBgm, 0},
  };
  for (const Case& c : cases) {
    GameIniSettings s = parseGameIni(c.text, nullptr);
    EXPECT_EQ(s.*(c.field), c.expected) << c.text;
  }
  int start = 0;
  parseGameIni("Start = 1\r\n", &start);
  EXPECT_EQ(start, 1);
}

TEST(GameIni, ProxyLineDropsItsLastCharacter) {
  GameIniSettings s = parseGameIni("Proxy=host.example\r\nProxyPort=8080\r\n", nullptr);
  EXPECT_EQ(s.proxy, "host.example");
  EXPECT_EQ(s.proxyPort, "8080");
  // A hand-edited last line without a line end loses its last character.
  EXPECT_EQ(parseGameIni("Proxy=host", nullptr).proxy, "hos");
}

TEST(GameIni, TextEndsAtTheFirstZeroByte) {
  // The string is built with an explicit length and then '\0' is appended, so it really holds a
  // zero byte and the key after that byte must be ignored.
  std::string text("Start=0\r\n", 9);
  text += '\0';
  text += "SoftModeFlag=1\r\n";
  EXPECT_EQ(parseGameIni(text, nullptr).softModeFlag, 0);
}

TEST(GameIni, WrittenFileReadsBackWithCrLf) {
  GameIniSettings s;
  s.softModeFlag = 1;
  s.windowModeFlag = 0;
  s.seAndBgm = 2;
  s.proxy = "proxy.local";
  s.proxyPort = "3128";
  s.displayNumber = 2;
  std::string text = formatGameIni(s, 1, 2, gameIniFormat);
  // An rfind from position 0 is a prefix test; the absence of "\n\n" shows there are no doubled
  // line ends.
  EXPECT_EQ(text.rfind("Start=1\r\nSoftModeFlag=1\r\nWindowModeFlag=0\r\n", 0), 0u);
  EXPECT_EQ(text.find("\n\n"), std::string::npos);
  int start = 0;
  GameIniSettings back = parseGameIni(text, &start);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(back.softModeFlag, 1);
  EXPECT_EQ(back.windowModeFlag, 0);
  EXPECT_EQ(back.seAndBgm, 2);
  EXPECT_EQ(back.frameSkip, 2);
  EXPECT_EQ(back.proxy, "proxy.local");
  EXPECT_EQ(back.proxyPort, "3128");
  EXPECT_EQ(back.displayNumber, 2);
}

TEST(GameIni, ProxyFromAScriptCannotAddKeys) {
  GameIniSettings s;
  s.proxy = "evil\r\nSoftModeFlag=1";
  std::string text = formatGameIni(s, 0, 0, gameIniFormat);
  // The CR LF is gone after the round trip, so the text after it stays part of the proxy value
  // instead of becoming a key.
  GameIniSettings back = parseGameIni(text, nullptr);
  EXPECT_EQ(back.softModeFlag, 0);
  EXPECT_EQ(back.proxy, "evilSoftModeFlag=1");
}

TEST(GameIni, BrokenFormatFallsBackToTheShippedOne) {
  GameIniSettings s;
  // A format whose conversions don't match the three arguments is not used; the shipped format's
  // lines appear instead.
  std::string text = formatGameIni(s, 0, 0, "Start=%s %d %d");
  EXPECT_NE(text.find("SelectedText_to_ClipBoard_F2=0\r\n"), std::string::npos);
}
