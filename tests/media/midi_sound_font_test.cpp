// Which sound font the MIDI player loads: the order of the choices, and
// what a "Game.ini" name may point at.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "../platform/files_test_folder.h"
#include "core/game_ini_settings.h"
#include "core/globals.h"
#include "media/midi_sound_font.h"

namespace {

class MidiSoundFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* env = std::getenv("KOVA_SOUNDFONT")) savedEnv_ = env;
    unsetenv("KOVA_SOUNDFONT");
    savedExe_ = exeFolder;
    savedIni_ = gameIniSettings;
    exeFolder = game_.path();
    game_.folder("Fonts");
    game_.file("Fonts/My GM.sf2", "RIFF");
    game_.file("GM.SF3", "RIFF");
    game_.file("notes.txt", "RIFF");
    outside_.file("outside.sf2", "RIFF");
    game_.link("escape.sf2", outside_ / "outside.sf2");
  }
  void TearDown() override {
    if (savedEnv_) setenv("KOVA_SOUNDFONT", savedEnv_->c_str(), 1);
    else unsetenv("KOVA_SOUNDFONT");
    exeFolder = savedExe_;
    gameIniSettings = savedIni_;
    setMidiSoundFont("");
  }

  TestFolder game_, outside_;
  std::optional<std::string> savedEnv_;
  std::string savedExe_;
  GameIniSettings savedIni_;
};

TEST_F(MidiSoundFontTest, AGameIniNameIsUsedOnlyWhenItIsASoundFontWithinReason) {
  struct Case {
    std::string value;
    std::string expected;  // "" refused
  };
  const Case cases[] = {
      {"Fonts/My GM.sf2", game_ / "Fonts/My GM.sf2"},
      {"fonts\\my gm.SF2", game_ / "Fonts/My GM.sf2"},  // any letter case, either separator
      {"GM.SF3", game_ / "GM.SF3"},
      {outside_ / "outside.sf2", outside_ / "outside.sf2"},  // an absolute name may be anywhere
      {"../" + outside_.path().substr(1) + "outside.sf2", ""},
      {"escape.sf2", ""},  // a link out of the game folder
      {"C:\\Fonts\\GM.sf2", ""},
      {"notes.txt", ""},
      {"Fonts", ""},
      {"missing.sf2", ""},
      {"/dev/zero", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(gameIniSoundFontPath(c.value, why), c.expected) << c.value;
    EXPECT_EQ(why.empty(), !c.expected.empty()) << c.value;
  }
}

TEST_F(MidiSoundFontTest, AFileLargerThanTheLimitIsRefused) {
  game_.file("huge.sf2");
  ASSERT_EQ(::truncate((game_ / "huge.sf2").c_str(), kMaxGameIniSoundFontBytes + 1), 0);
  std::string why;
  EXPECT_EQ(gameIniSoundFontPath("huge.sf2", why), "");
  ASSERT_EQ(::truncate((game_ / "huge.sf2").c_str(), kMaxGameIniSoundFontBytes), 0);
  EXPECT_EQ(gameIniSoundFontPath("huge.sf2", why), game_ / "huge.sf2");
}

TEST_F(MidiSoundFontTest, TheProgramThenTheEnvironmentThenGameIniThenTheSystemChoose) {
  const std::string system = findMidiSoundFont();
  EXPECT_EQ(system.rfind("/usr/share/sounds/sf2/", 0), 0u);

  gameIniSettings.soundFont = "Fonts/My GM.sf2";
  EXPECT_EQ(findMidiSoundFont(), game_ / "Fonts/My GM.sf2");
  // The environment is asked first, even for a font that is not there: the
  // failure then names it.
  setenv("KOVA_SOUNDFONT", "/nowhere/else.sf2", 1);
  EXPECT_EQ(findMidiSoundFont(), "/nowhere/else.sf2");
  setMidiSoundFont(outside_ / "outside.sf2");
  EXPECT_EQ(findMidiSoundFont(), outside_ / "outside.sf2");

  // A Game.ini name that is refused leaves the system's font.
  setMidiSoundFont("");
  unsetenv("KOVA_SOUNDFONT");
  gameIniSettings.soundFont = "../outside.sf2";
  EXPECT_EQ(findMidiSoundFont(), system);
}

}  // namespace
