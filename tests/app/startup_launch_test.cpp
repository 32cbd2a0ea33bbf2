// What one launch of the player takes from the world outside the game: its
// arguments, the system clock behind the random numbers, the system's
// language, and the window title it leaves once it runs.

#include <gtest/gtest.h>

#include <fmt/printf.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/frame_loop.h"
#include "core/globals.h"
#include "core/text_encoding.h"
#include "i18n/language.h"
#include "i18n/message_table.h"
#include "platform/window.h"
#include "player_run_fixture.h"
#include "scoped_environment.h"
#include "state/replay_recorder.h"
#include "state/system_state.h"

namespace {

TEST_F(PlayerRunTest, ArgumentsAreKeptExactlyAsGiven) {
  writeGame();
  std::vector<std::string> arguments = {"-f", "Data", "two words", std::string(300, 'x'), ""};
  for (int i = 0; i < 60; ++i) arguments.push_back("t" + std::to_string(i));
  ASSERT_EQ(run(arguments), 0) << messages_;
  EXPECT_EQ(commandLine, arguments);
}

TEST_F(PlayerRunTest, TwoLaunchesSeedTheirRandomNumbersDifferently) {
  writeGame();
  // Both runs read the same manual pacing clock; only the system clock moves.
  ASSERT_EQ(run({}, 2), 0) << messages_;
  ASSERT_FALSE(replayRecorder.values.empty());
  const int32_t firstSeed = replayRecorder.values[0];
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  manualClock_ = KitManualClock(1'000'000);
  ASSERT_EQ(run({}, 2), 0) << messages_;
  ASSERT_FALSE(replayRecorder.values.empty());
  EXPECT_NE(replayRecorder.values[0], firstSeed);
}

TEST_F(PlayerRunTest, WindowTitleShowsTheGameOnceFramesRun) {
  writeGame();
  ASSERT_EQ(run({}, 3), 0) << messages_;
  // The demo game is in English; the start-up gauge is gone.
  EXPECT_EQ(kitGetWindowTitle(), "Demo Game      F4:Change Display / F8:Change Info");
}

// The demo's own texts are English, and its "Game.dat" says so: the
// player's texts follow it, on an English system and a Japanese one alike.
class DemoLanguageTest : public PlayerRunTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    PlayerRunTest::SetUp();
    environment_.set("LC_ALL", nullptr);
    environment_.set("LC_MESSAGES", nullptr);
    environment_.set("LANG", GetParam());
  }
  ScopedEnvironment environment_;
};

// The English texts of the message table, as the player shows them.
std::string englishOf(std::u16string_view key) {
  for (const MessageRow& row : messageRows())
    if (row.key == key) return wideToUtf8(std::u16string(row.english));
  return "<no such key>";
}

TEST_P(DemoLanguageTest, TheDemoStartsWithTheEnglishTexts) {
  writeGame();
  ASSERT_EQ(run({"Test_Of_Main"}, 3), 0) << messages_;
  EXPECT_EQ(currentLanguage, 1);
  // The test-play log line written once "Game.dat" is read.
  const std::string loaded = englishOf(u"ゲーム基本情報ファイル読み込み完了\n");
  EXPECT_EQ(loaded, "Game Data File Loaded\n");
  EXPECT_NE(messages_.find(loaded), std::string::npos) << messages_;
  EXPECT_EQ(messages_.find("ゲーム基本情報ファイル読み込み完了"), std::string::npos) << messages_;

  ASSERT_EQ(run({}, 3), 0) << messages_;
  EXPECT_EQ(kitGetWindowTitle(), fmt::sprintf(englishOf(u"%s%s \u3000%s\u3000 F4:画面変更 / F8:情報変更"),
                                              "Demo Game", "", ""));
}

INSTANTIATE_TEST_SUITE_P(SystemLanguages, DemoLanguageTest, ::testing::Values("en_US.UTF-8", "ja_JP.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param[0] == 'e' ? "English" : "Japanese");
                         });

size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// A machine without a sound device runs the game silently, and its start
// says so in one line of the player's own, not in the sound library's
// complaints. No such driver stands for a machine without sound anywhere;
// ALSA is the one that complained where there is no sound card (where
// there is one, it plays and nothing is said).
TEST_F(PlayerRunTest, AStartWithoutSoundSaysSoOnceInItsOwnWords) {
  writeGame();
  const std::string notice = englishOf(u"音声を出力できる機器が見つかりませんでした。音声なしで起動します。") + "\n";
  for (const char* driver : {"no_such_driver", "alsa"}) {
    ScopedEnvironment environment;
    environment.set("SDL_AUDIODRIVER", driver);
    ASSERT_EQ(run({}, 3), 0) << messages_;
    EXPECT_EQ(messages_.find("ALSA lib"), std::string::npos) << messages_;
    if (std::string(driver) == "no_such_driver") EXPECT_EQ(messages_, notice);
    else EXPECT_LE(countOf(messages_, notice), 1u) << messages_;
  }
}

TEST_F(PlayerRunTest, DrawnFramesPerSecondReachSystemVariable32) {
  writeGame();
  ASSERT_EQ(run({}, 130), 0) << messages_;
  EXPECT_EQ(framesRun(), 130);
  EXPECT_GE(systemState.systemValue32, 58);
  EXPECT_LE(systemState.systemValue32, 61);
}

}  // namespace
