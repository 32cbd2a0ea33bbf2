// The "SoundFont" key of "Game.ini": read as written, kept when the file is
// written back, and never able to add a key of its own.

#include <gtest/gtest.h>

#include "app/game_ini.h"
#include "app/game_ini_sound_font.h"

namespace {

TEST(GameIniSoundFont, TheNameIsReadAsWritten) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"Start=0\r\nSoundFont=/usr/share/sounds/sf2/FluidR3_GM.sf2\r\n", "/usr/share/sounds/sf2/FluidR3_GM.sf2"},
      {"SoundFont=My Fonts/Big GM.sf2\r\n", "My Fonts/Big GM.sf2"},  // blanks inside the name stay
      {"SoundFont=GM.sf2", "GM.sf2"},                                // a last line without a line end
      {"SoundFont=GM.sf2\nStart=0\n", "GM.sf2"},                     // LF alone
      {"  SoundFont =  GM.sf2  \r\n", "GM.sf2"},
      {"SoundFont=\r\n", ""},
      {"XSoundFont=GM.sf2\r\n", ""},        // another key
      {"Proxy=SoundFont=GM.sf2\r\n", ""},   // inside another key's value
      {"Start=0\r\n", ""},
      {"SoundFont=a.sf2\r\nSoundFont=b.sf2\r\n", "a.sf2"},
  };
  for (const Case& c : cases) EXPECT_EQ(parseGameIni(c.text, nullptr).soundFont, c.expected) << c.text;
}

TEST(GameIniSoundFont, TheNameSurvivesWritingBackAndCannotAddKeys) {
  GameIniSettings s;
  s.soundFont = "Fonts/My GM.sf2";
  const std::string text = formatGameIni(s, 1, 0, gameIniFormat);
  EXPECT_NE(text.find("\r\nSoundFont=Fonts/My GM.sf2\r\n"), std::string::npos);
  EXPECT_EQ(parseGameIni(text, nullptr).soundFont, "Fonts/My GM.sf2");

  // Without a name the file is what it always was.
  EXPECT_EQ(formatGameIni(GameIniSettings(), 0, 0, gameIniFormat).find("SoundFont"), std::string::npos);

  s.soundFont = "a.sf2\r\nSoftModeFlag=1";
  const GameIniSettings back = parseGameIni(formatGameIni(s, 0, 0, gameIniFormat), nullptr);
  EXPECT_EQ(back.softModeFlag, 0);
  EXPECT_EQ(back.soundFont, "a.sf2SoftModeFlag=1");
}

}  // namespace
