/*
 * Tests the debug text command (code 106), which starts or stops picture and variable watches or
 * else appends a line to the debug log. The fixture replaces two interpreter services with lambdas
 * driven by the windowOpen and changes globals and sets the language to 1. It clears the watch
 * sets and the log before and after each test, then restores the saved services and language.
 * `debugText` runs one command carrying the text, optionally as a given common event or map event,
 * so the tests can check the place that each log line names and how watch numbers are rebased.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/globals.h"
#include "i18n/language.h"
#include "interpreter/interpreter_services.h"
#include "script_harness.h"

namespace {

using namespace script;

constexpr int32_t kDebugText = 106;

// `debugWindowOpen` returns windowOpen, and `changes` counts each call to `debugLogChanged`.
bool windowOpen = true;
int changes = 0;

class DebugTextTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    savedServices_ = interpreterServices;
    savedLanguage_ = currentLanguage;
    // The expected log texts below are the ones produced under language 1.
    currentLanguage = 1;
    windowOpen = true;
    changes = 0;
    interpreterServices.debugWindowOpen = [] { return windowOpen; };
    interpreterServices.debugLogChanged = [] { ++changes; };
    watchedPictures.clear();
    watchedLocations.clear();
    debugLog.clear();
  }
  void TearDown() override {
    interpreterServices = savedServices_;
    currentLanguage = savedLanguage_;
    watchedPictures.clear();
    watchedLocations.clear();
    debugLog.clear();
    InterpreterTest::TearDown();
  }
  // -1 for either place means the script runs as neither a common event nor a map event.
  void debugText(const std::string& text, int32_t common = -1, int32_t mapEvent = -1) {
    runScript(ScriptBuilder().add(kDebugText, {}, {text}), common, 1, mapEvent);
  }

 private:
  InterpreterServices savedServices_;
  int32_t savedLanguage_ = 0;
};

TEST_F(DebugTextTest, PictureWatchesStartAndStop) {
  debugText("PictureWatch:ON=12");
  // `\v[3]` reads variable 3, which is still 0, so this starts a watch on picture 0.
  debugText("PictureWatch:ON=\\v[3]");
  EXPECT_EQ(watchedPictures, (std::set<int32_t>{0, 12}));
  // A bare number with no ON= or OFF= ends the watch on that picture, as the log's third line
  // shows.
  debugText("PictureWatch:12");
  EXPECT_EQ(watchedPictures, (std::set<int32_t>{0}));
  debugText("PictureWatch:OFF=0");
  debugText("PictureWatch:OFF=40");  // not watched: still logged
  EXPECT_TRUE(watchedPictures.empty());
  EXPECT_EQ(debugLog,
            "# Start picture number watch 12\r\n# Start picture number watch 0\r\n# End picture number watch 12\r\n"
            "# End picture number watch 0\r\n# End picture number watch 40\r\n");
  // Each of the five commands adds one log line and calls the change hook once.
  EXPECT_EQ(changes, 5);
}

// One row of the table: the command text, the place to run it, and the single location expected in
// watchedLocations.
struct RebaseCase {
  const char* text;
  int32_t common, mapEvent, watched;
};

TEST_F(DebugTextTest, ValueWatchesAreRebasedForTheRunningScript) {
  variable(5) = 2'000'010;
  // Traced rows: run as common 7, 1600003 is watched as 15'000'703. Run as map event 4, 1100002
  // becomes 1'000'042 and 9190005 becomes 9'100'045. `\v[5]` reads 2'000'010 from variable 5, and
  // the leading space and trailing letters are dropped.
  const RebaseCase cases[] = {
      {"ValWatch:ON=1600003", 7, -1, 15'000'703},
      {"ValWatch:ON=1100002", -1, 4, 1'000'042},
      {"ValWatch:ON=9190005", -1, 4, 9'100'045},
      {"ValWatch:ON=\\v[5]", -1, -1, 2'000'010},
      {"ValWatch:ON= 3000001abc", -1, -1, 3'000'001},
  };
  for (const RebaseCase& c : cases) {
    watchedLocations.clear();
    debugText(c.text, c.common, c.mapEvent);
    EXPECT_EQ(watchedLocations, (std::set<int32_t>{c.watched})) << c.text;
  }
  // A bare number ends a value watch and is rebased the same way, and the stop line logs the
  // rebased 15000703.
  debugText("ValWatch:1600003", 7);
  debugText("ValWatch:OFF=3000001");
  EXPECT_TRUE(watchedLocations.empty());
  EXPECT_NE(debugLog.find("# Stop variable watch=> 15000703\r\n"), std::string::npos);
  EXPECT_TRUE(reports().empty());
}

TEST_F(DebugTextTest, MapSelfVariableWithoutMapEventIsReported) {
  // Run as common 3 with no map event, the map self variable has nothing to rebase onto. The
  // command only reports; it watches nothing, logs nothing and calls no hook.
  debugText("ValWatch:ON=1100002", 3, -1);
  EXPECT_TRUE(watchedLocations.empty());
  EXPECT_EQ(reports().size(), 1u);
  EXPECT_EQ(debugLog, "");
  EXPECT_EQ(changes, 0);
}

TEST_F(DebugTextTest, ClosedWindowStillWatchesButLogsNothing) {
  windowOpen = false;
  debugText("ValWatch:ON=2000001");
  debugText("Hello");
  EXPECT_EQ(watchedLocations, (std::set<int32_t>{2'000'001}));
  EXPECT_EQ(debugLog, "");
}

TEST_F(DebugTextTest, OtherTextsBecomeLogLinesWithTheirPlace) {
  variable(2) = 42;
  // `\v[2]` expands to 42, and the newline becomes "\r\n". Only the last line carries the place
  // suffix, here common event 3.
  debugText("a\\v[2]\nb", 3);
  EXPECT_EQ(debugLog, "a42\r\nb -->[Common3/0line]\r\n");
  debugLog.clear();
  // "MessageBox:" is not a watch word, so the whole text is logged with map event 8 as its place.
  debugText("MessageBox:shown", -1, 8);
  EXPECT_EQ(debugLog, "MessageBox:shown -->[MapEv8/0line]\r\n");
  EXPECT_EQ(changes, 2);
}

TEST_F(DebugTextTest, CommandWithoutTextIsSkipped) {
  // With no text, the command does nothing and the next command still runs.
  runScript(ScriptBuilder().add(kDebugText).set(var(1), 1));
  EXPECT_EQ(variable(1), 1);
  EXPECT_EQ(debugLog, "");
}

TEST_F(DebugTextTest, WatchedWritesAreLogged) {
  debugText("ValWatch:ON=2000001");
  debugLog.clear();
  // Setting variable 1 from common event 2 fires the watch on 2000001, and the log gets a value
  // line followed by an indented place line.
  runScript(ScriptBuilder().set(var(1), 9), 2);
  EXPECT_EQ(debugLog, "# ValWatch=>  2000001 = 9\r\n     -->[Common2/0line]\r\n");
}

}  // namespace
