// The whole player, headless, running a script that restarts it: the
// shutdown comes first, then the new copy is started with the same
// arguments, then the run ends with the code that says how it went.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/program_restart.h"
#include "app/startup.h"
#include "builder/common_event_writer.h"
#include "builder/event_writer.h"
#include "data/common_events.h"
#include "i18n/translate.h"
#include "interpreter/script_codes.h"
#include "platform/window.h"
#include "state/variable_store.h"
#include "player_run_fixture.h"

namespace {

using script::kExtended;
using script::kVariable;

constexpr int32_t kRestart = 14;
constexpr int32_t kFrameSkipValue = 9'000'033;

// What the starter saw when it was called.
struct StarterCall {
  int calls = 0;
  std::vector<std::string> arguments;
  bool kitRunning = true;
  std::string ini;
  int32_t fontCount = -1;
  int answer = 0;
};
StarterCall starterCall;
std::string iniPath;

int recordingStarter(const std::vector<std::string>& arguments) {
  ++starterCall.calls;
  starterCall.arguments = arguments;
  starterCall.kitRunning = kitIsInitialised();
  std::ifstream in(iniPath, std::ios::binary);
  starterCall.ini.assign(std::istreambuf_iterator<char>(in), {});
  starterCall.fontCount = countPrivateFonts();
  return starterCall.answer;
}

class ProgramRestartTest : public PlayerRunTest {
 protected:
  void SetUp() override {
    PlayerRunTest::SetUp();
    starterCall = StarterCall();
    iniPath = folder_ + "Game.ini";
    setInstanceStarter(recordingStarter);
  }
  void TearDown() override {
    setInstanceStarter(nullptr);
    PlayerRunTest::TearDown();
  }

  // The demo game whose only auto-start event restarts the program; a
  // variable set after the command shows whether the script went on.
  void writeRestartingGame() {
    writeGame();
    CommonEvent restart;
    restart.name = "Restart";
    restart.startCondition = 0x21;  // starts by itself while "=" holds
    restart.conditionCode = 2'000'000;
    restart.conditionValue = 0;
    // FrameSkip 2 reaches "Game.ini" only through the shutdown.
    restart.commands = {makeCommand(kVariable, {kFrameSkipValue, 2, 0, 0}), makeCommand(kExtended, {kRestart}),
                        makeCommand(kVariable, {2'000'001, 1, 0, 0}), makeCommand(kEndOfListCode)};
    writeCommonEvents({restart});
  }
};

TEST_F(ProgramRestartTest, TheNewCopyStartsAfterTheShutdownWithTheSameArguments) {
  writeRestartingGame();
  writeIni("Start=0\r\nFrameSkip=0\r\n");
  const std::vector<std::string> arguments = {"Test_Of_Main", "two words", "-f", "Data"};
  EXPECT_EQ(run(arguments, 30), 0) << messages_;
  ASSERT_EQ(starterCall.calls, 1) << messages_;
  EXPECT_EQ(starterCall.arguments, arguments);
  EXPECT_FALSE(starterCall.kitRunning) << "the kit ended before the new copy started";
  EXPECT_EQ(starterCall.ini.rfind("Start=0\r\n", 0), 0u) << starterCall.ini;
  EXPECT_NE(starterCall.ini.find("FrameSkip=2\r\n"), std::string::npos) << "Game.ini was written first";
  EXPECT_EQ(starterCall.fontCount, 0) << "the game's fonts were removed first";
  EXPECT_EQ(variableStore.variableSets.at(0).at(1), 0) << "the script ended with the restart";
}

TEST_F(ProgramRestartTest, ANewCopyThatCannotStartIsToldAndEndsWithAFailure) {
  writeRestartingGame();
  starterCall.answer = -1;
  const int code = run({}, 30);
  EXPECT_NE(code, 0);
  EXPECT_EQ(starterCall.calls, 1);
  EXPECT_NE(messages_.find(translateUtf8(u"ゲームを再起動できませんでした。")), std::string::npos) << messages_;
}

}  // namespace
