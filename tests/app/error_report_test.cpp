/*
 * Tests the error report: reportError appends a block to Game_ErrorLog.txt in exeFolder, adds the
 * lines and a location suffix to debugLog, draws a band with the text on the back buffer, and
 * waits for the player through the ErrorReportDevices table. FakeDevices supplies that table from
 * static counters and a scripted list of polls, installed in SetUp and removed in TearDown. The
 * fixture resets every global the report reads or writes (screenState, systemState, debugLog, the
 * current event ids and line), so each test starts from the same running scene. Further tests
 * cover the split point of long lines, log files that cannot be appended to, and a debug log
 * bounded in memory while the rest waits on disk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "app/error_report_screen.h"
#include "core/error_report.h"
#include "core/globals.h"
#include "core/processing_location.h"
#include "core/screen_geometry.h"
#include "core/text_encoding.h"
#include "i18n/language.h"
#include "core/text_helpers.h"
#include "interpreter/debug_log.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/interpreter_services.h"
#include "platform/draw_state.h"
#include "platform/fonts.h"
#include "platform/pixels.h"
#include "platform/window.h"
#include "state/input_state.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

// What the player does in one poll of the key wait.
struct Poll {
  // pollInput copies each field one for one into the inputState flag of the same name.
  uint8_t decideHeld = 0, decidePushed = 0;
  uint8_t mouseLeftHeld = 0, mouseLeftPushed = 0;
  uint8_t f11Held = 0, f12Held = 0;
};

constexpr Poll kIdle{};
// Fields follow declaration order: decide held and pushed, mouse left held and pushed, F11, F12;
// kHeld is decide down without a new push.
constexpr Poll kHeld{1, 0, 0, 0, 0, 0};
constexpr Poll kPushed{1, 1, 0, 0, 0, 0};
constexpr Poll kClick{0, 0, 1, 1, 0, 0};
constexpr Poll kMouseHeld{0, 0, 1, 0, 0, 0};
constexpr Poll kF12{0, 0, 0, 0, 0, 1};

// Scripted window and input: the report never blocks. Polls past the end
// of the script repeat its last entry; a wait that never ends is cut off by
// closing the window, so a faulty report fails instead of hanging.
struct FakeDevices {
  // Indexed by the poll count, so the nth poll of the key wait reads the nth entry.
  static inline std::vector<Poll> script;
  // Counters that reset() zeroes; tests compare their sum with 0 to prove a path skipped the
  // window entirely.
  static inline int polls = 0, waits = 0, flips = 0, functionKeys = 0, messages = 0;
  // processMessages returns -1 once its count passes this bound, so with 4 the fifth call reports
  // a close; 1000 cuts off a wait that never ends.
  static inline int closeAfterMessages = 1000;
  static inline int closing = 0;
  static inline int headless = 0;
  static inline std::vector<std::string> opened;

  static int isClosingWindow() { return closing; }
  static int processMessages() { return ++messages > closeAfterMessages ? -1 : 0; }
  static void pollInput() {
    // The min clamps the index: with script {kIdle, kF12}, polls 1 and beyond all read kF12; an
    // empty script reads as idle.
    const Poll p = script.empty() ? kIdle : script[std::min<size_t>(polls, script.size() - 1)];
    ++polls;
    inputState.decideHeld = p.decideHeld;
    inputState.decidePushed = p.decidePushed;
    inputState.mouseLeftHeld = p.mouseLeftHeld;
    inputState.mouseLeftPushed = p.mouseLeftPushed;
    inputState.f11Held = p.f11Held;
    inputState.f12Held = p.f12Held;
  }
  // The comma operator counts the call, then returns 0.
  static int waitMs(int) { return ++waits, 0; }
  static int flipScreen() { return ++flips, 0; }
  static void handleFunctionKeys() { ++functionKeys; }
  static int openWithDefaultProgram(const std::string& path) { return opened.push_back(path), 0; }
  static int showsNothing() { return headless; }

  // closing and headless are cleared here too, so a test sets them after calling reset.
  static void reset(std::vector<Poll> newScript) {
    script = std::move(newScript);
    polls = waits = flips = functionKeys = messages = closing = headless = 0;
    closeAfterMessages = 1000;
    opened.clear();
  }
};

const ErrorReportDevices kFakeDevices{
    FakeDevices::isClosingWindow, FakeDevices::processMessages,    FakeDevices::pollInput,
    FakeDevices::waitMs,          FakeDevices::flipScreen,         FakeDevices::handleFunctionKeys,
    FakeDevices::openWithDefaultProgram, FakeDevices::showsNothing,
};

// Binary mode keeps "\r\n" as written; a missing file reads as an empty string.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ErrorReport : public ::testing::Test {
 protected:
  std::filesystem::path folder;
  // Default member initializers capture the globals when the fixture is built, before SetUp
  // changes them; TearDown puts them back.
  std::string savedExeFolder = exeFolder;
  int savedLanguage = currentLanguage;

  void SetUp() override {
    // mkdtemp fills the XXXXXX of the buffer in place; exeFolder gets a trailing slash because
    // tests append file names to it directly.
    std::string pattern = (std::filesystem::temp_directory_path() / "kova_report_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    exeFolder = pattern + "/";
    currentLanguage = 0;
    codePageIndex = 1;
    screenState = ScreenState();
    // A scene state of 1 lets reports through; 0 and -1 swallow them, as
    // SwallowedWhileNoGameRunsOrStateIsReplaced shows.
    screenState.sceneState = 1;
    systemState = SystemState();
    debugLog.clear();
    currentMapEventId = -1;
    currentCommonEventId = -1;
    currentLine = 0;
    screenWidth = 640;
    screenHeight = 480;
    screenScale = 1;
    // One push as the default script ends each report's key wait on its first poll.
    FakeDevices::reset({kPushed});
    setErrorReportDevices(&kFakeDevices);
  }

  void TearDown() override {
    setErrorReportDevices(nullptr);
    exeFolder = savedExeFolder;
    currentLanguage = savedLanguage;
    screenState = ScreenState();
    systemState = SystemState();
    debugLog.clear();
    currentMapEventId = -1;
    currentCommonEventId = -1;
    currentLine = 0;
    // The answer's key stays pushed in the record; later tests start clean.
    inputState = InputState();
    resetInputState();
    // The error_code overload keeps a failed removal from throwing during teardown.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::string errorLog() const { return fileText(folder / "Game_ErrorLog.txt"); }
};

TEST_F(ErrorReport, ErrorLogHoldsExactBytesOfTwoReports) {
  // Each report block is its three lines, each ended by "\r\n", then an empty line and a row of
  // dashes; "two\nrows" becomes two lines, and empty texts still give their line ends.
  reportError(true, "first", "two\nrows", "");
  reportError(true, "", "", "");
  EXPECT_EQ(errorLog(),
            "first\r\ntwo\r\nrows\r\n\r\n--------------------\r\n"
            "\r\n\r\n\r\n--------------------\r\n");
  // An empty report still waits for the player.
  EXPECT_EQ(FakeDevices::polls, 2);
}

TEST_F(ErrorReport, LineEndsInsideALineAreNotDoubled) {
  reportError(true, "a\r\nb", "", "");
  EXPECT_EQ(errorLog(), "a\r\nb\r\n\r\n\r\n--------------------\r\n");
}

TEST_F(ErrorReport, DebugLogGetsLinesAndLocationSuffix) {
  struct Case {
    int32_t mapEvent, commonEvent, line;
    std::string suffix;  // UTF-8
  };
  // The suffix names the map event or common event only where its id is not -1; the line number
  // always appears.
  const Case cases[] = {
      {5, -1, 12, " -->[MapEv5/12行]"},
      {-1, 3, 12, " -->[ｺﾓﾝ3/12行]"},
      {5, 3, 0, " -->[MapEv5/ｺﾓﾝ3/0行]"},
      {-1, -1, 4, " -->[4行]"},
  };
  for (const Case& c : cases) {
    debugLog.clear();
    currentMapEventId = c.mapEvent;
    currentCommonEventId = c.commonEvent;
    currentLine = c.line;
    FakeDevices::reset({kPushed});
    reportError(true, "エラー", "second", "third");
    // debugLog holds the text converted to the code page, while lastErrorText stays UTF-8 and
    // joins the lines with "\n".
    const std::string expected = std::string(utf8ToCodePage("エラー", "jpn_jpn.932")) + "\r\nsecond\r\nthird" +
                                 utf8ToCodePage(c.suffix, "jpn_jpn.932") + "\r\n";
    EXPECT_EQ(debugLog, expected) << c.suffix;
  }
  EXPECT_EQ(screenState.lastErrorText, "エラー\nsecond\nthird");
}

TEST_F(ErrorReport, SwallowedWhileNoGameRunsOrStateIsReplaced) {
  struct Case {
    int32_t sceneState;
    uint8_t stateReplaced;
  };
  // A scene state of 0 or -1, or a replaced state even with a scene state of 1, drops the report
  // before any file, log or window work.
  for (const Case c : {Case{0, 0}, Case{-1, 0}, Case{1, 1}}) {
    screenState.sceneState = c.sceneState;
    screenState.stateReplaced = c.stateReplaced;
    reportError(true, "lost", "", "");
    EXPECT_FALSE(std::filesystem::exists(folder / "Game_ErrorLog.txt")) << c.sceneState;
    EXPECT_EQ(FakeDevices::polls + FakeDevices::flips + FakeDevices::messages, 0);
    EXPECT_TRUE(debugLog.empty());
    EXPECT_TRUE(screenState.lastErrorText.empty());
    EXPECT_EQ(screenState.sceneState, c.sceneState);
  }
}

TEST_F(ErrorReport, PathsAreShownRelativeToTheGameFolder) {
  struct Case {
    std::string line1, line2, line3;
    std::string expected;  // lastErrorText
  };
  const std::string game = exeFolder;
  // The cases expect the first line to be cut to what follows the first game path anywhere in it,
  // while lines two and three lose the path only as a prefix; later occurrences stay.
  const Case cases[] = {
      {"Cannot read " + game + "Data/a.png", "", "", "Data/a.png\n\n"},
      {game + "x", game + "Save/1.sav", game + "y", "x\nSave/1.sav\ny"},
      {"plain", "see " + game + "z", "", "plain\nsee " + game + "z\n"},
      {game + "a " + game + "b", "", "", "a " + game + "b\n\n"},
  };
  for (const Case& c : cases) {
    FakeDevices::reset({kPushed});
    reportError(true, c.line1, c.line2, c.line3);
    EXPECT_EQ(screenState.lastErrorText, c.expected);
  }
}

TEST_F(ErrorReport, KeyWaitEndsAsThePlayerAnswers) {
  struct Case {
    const char* name;
    std::vector<Poll> script;
    int polls;
    int functionKeys;
  };
  // Five held polls, a release, then held for good: the release restarts the count, and eleven
  // held polls from poll 7 end at poll 17.
  std::vector<Poll> heldThenRelease(5, kHeld);
  heldThenRelease.push_back(kIdle);
  heldThenRelease.push_back(kHeld);  // held from here on: eleven more polls
  const Case cases[] = {
      {"held from the start", {kHeld}, 11, 0},
      {"mouse held", {kMouseHeld}, 11, 0},
      {"release restarts the count", heldThenRelease, 17, 0},
      {"new push", {kIdle, kIdle, kPushed}, 3, 0},
      {"click", {kClick}, 1, 0},
      {"F12", {kIdle, kF12}, 2, 1},
  };
  // Held decide or mouse ends after eleven polls, a push or click on its own poll, F12 on its poll
  // after one function-key call; each poll but the last is followed by a wait, and the screen
  // flips once.
  for (const Case& c : cases) {
    FakeDevices::reset(c.script);
    screenState.sceneState = 1;
    reportError(true, "wait", "", "");
    EXPECT_EQ(FakeDevices::polls, c.polls) << c.name;
    EXPECT_EQ(FakeDevices::waits, c.polls - 1) << c.name;
    EXPECT_EQ(FakeDevices::functionKeys, c.functionKeys) << c.name;
    EXPECT_EQ(FakeDevices::flips, 1) << c.name;
    EXPECT_EQ(screenState.sceneState, 1) << c.name;
  }
}

TEST_F(ErrorReport, AnswerRestoresTheGameFontSize) {
  systemState.defaultFontSize = 17;
  reportError(true, "x", "", "");
  EXPECT_EQ(kitGetDefaultFontSize(), 17);
}

TEST_F(ErrorReport, ClosingTheWindowWhileWaitingEndsTheGame) {
  FakeDevices::reset({kIdle});
  // The fifth message pump reports the close; the wait then ends the game rather than waiting
  // further.
  FakeDevices::closeAfterMessages = 4;
  reportError(true, "closing", "", "");
  EXPECT_EQ(FakeDevices::polls, 4);
  EXPECT_EQ(screenState.sceneState, -1);
  EXPECT_EQ(screenState.frameCommandSteps, 5'000'000);
  EXPECT_EQ(screenState.lastErrorText, "closing\n\n");
}

// Without a display no one could answer: the report is logged and drawn,
// and the game goes on at once.
TEST_F(ErrorReport, WithoutADisplayTheReportDoesNotWait) {
  // Set after SetUp's reset, which clears headless.
  FakeDevices::headless = 1;
  systemState.defaultFontSize = 17;
  reportError(true, "unseen", "", "");
  EXPECT_EQ(errorLog(), "unseen\r\n\r\n\r\n--------------------\r\n");
  EXPECT_EQ(screenState.lastErrorText, "unseen\n\n");
  EXPECT_EQ(FakeDevices::polls + FakeDevices::waits + FakeDevices::messages, 0);
  EXPECT_EQ(screenState.sceneState, 1);
  EXPECT_EQ(kitGetDefaultFontSize(), 17);
}

TEST_F(ErrorReport, WindowAlreadyClosingGetsOnlyTheLog) {
  // A window already closing still gets the log, but no drawing, no wait and no debug-log lines,
  // and the game ends as on a close.
  FakeDevices::closing = 1;
  reportError(true, "late", "", "");
  EXPECT_EQ(errorLog(), "late\r\n\r\n\r\n--------------------\r\n");
  EXPECT_EQ(FakeDevices::flips + FakeDevices::polls, 0);
  EXPECT_TRUE(debugLog.empty());
  EXPECT_EQ(screenState.sceneState, -1);
  EXPECT_EQ(screenState.frameCommandSteps, 5'000'000);
}

TEST_F(ErrorReport, UnwritableLogIsStartedAfreshOnce) {
  // A folder where the log should be cannot be appended to; it is removed
  // and the log created in its place.
  std::filesystem::create_directory(folder / "Game_ErrorLog.txt");
  // Returns false when the existing path had to be removed and the log started afresh, true for an
  // ordinary append; a missing folder is not created.
  EXPECT_FALSE(appendErrorLog("line"));
  EXPECT_EQ(errorLog(), "line\r\n");
  EXPECT_TRUE(appendErrorLog("next"));
  EXPECT_EQ(errorLog(), "line\r\nnext\r\n");

  exeFolder = (folder / "missing" / "").string();
  EXPECT_FALSE(appendErrorLog("dropped"));
}

TEST(ErrorReportSplit, CutsAtCharacterAndBlockBoundaries) {
  struct Case {
    std::string line;
    size_t cut;
  };
  // The cut is half the length rounded down, moved back to a character or block start:
  // "a\xE3\x81\x82b" has length 5, half 2 falls inside the character at 1, so 1; "\xE3\x81\x82a"
  // gives 3, since backing up would reach 0.
  const Case cases[] = {
      {"abcdef", 3},
      {"abcdefg", 3},
      {"a\xE3\x81\x82" "b", 1},                       // the middle falls inside a character
      {"\xE3\x81\x82" "a", 3},                        // the first character alone passes it
      {"ab\x01\x05\x07\x31\x32\x33" "cd", 2},         // ... or inside an embedded block
      {"abcd\x01\x03\x02\x01", 4},
      {"\xFF\xFF\xFF\xFF", 2},                        // stray bytes count one by one
      {"ab\xE3\x81", 2},                              // a cut-off character too
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(reportSplitPosition(c.line), c.cut) << c.line;
}

// A game that ships a link named like the error log cannot make reports
// write outside its folder: the link goes, and the log starts afresh.
TEST_F(ErrorReport, TheLogNeverWritesThroughALink) {
  // Placed beside the temporary folder, not in it, so TearDown's remove_all leaves it; it is
  // removed at the end of the test.
  const std::filesystem::path outside = folder.string() + "_outside.txt";
  {
    std::ofstream(outside, std::ios::binary) << "theirs";
  }
  std::filesystem::create_symlink(outside, folder / "Game_ErrorLog.txt");
  EXPECT_FALSE(appendErrorLog("first"));
  EXPECT_TRUE(appendErrorLog("second"));
  EXPECT_EQ(fileText(outside), "theirs");
  EXPECT_FALSE(std::filesystem::is_symlink(folder / "Game_ErrorLog.txt"));
  EXPECT_EQ(errorLog(), "first\r\nsecond\r\n");
  std::filesystem::remove(outside);
}

TEST_F(ErrorReport, BandAndTextAreDrawnOnTheBackBuffer) {
  kitSetScreenMode(640, 480, 32, 60);
  kitSetDrawTarget(kKitBackBuffer);
  kitSetBlendMode(0, 255);
  kitClearDrawTarget();
  // 120 letters are split at reportSplitPosition, 60, into two rows ten pixels apart.
  const std::string wide(120, 'W');  // wider than the screen: two rows
  reportError(true, wide, "second line", "third line");

  const auto green = [](uint32_t p) { return (p >> 8) & 0xFF; };
  const auto red = [](uint32_t p) { return (p >> 16) & 0xFF; };
  // The band covers rows 192 to 287: rows 191 and 288 stay black, and both edges share a
  // green-only colour near 47.
  EXPECT_EQ(kitGetGraphPixel(kKitBackBuffer, 600, 191) & 0xFFFFFF, 0u);
  EXPECT_EQ(kitGetGraphPixel(kKitBackBuffer, 600, 288) & 0xFFFFFF, 0u);
  const uint32_t band = kitGetGraphPixel(kKitBackBuffer, 600, 192);
  EXPECT_EQ(red(band), 0u);
  EXPECT_NEAR(static_cast<int>(green(band)), 47, 1);
  EXPECT_EQ(band, kitGetGraphPixel(kKitBackBuffer, 600, 287));

  // Text is found by a red channel above 128, which the band never has.
  const auto brightPixels = [&](int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 640; ++x) count += red(kitGetGraphPixel(kKitBackBuffer, x, y)) > 128;
    return count;
  };
  EXPECT_GT(brightPixels(200, 210), 0);  // first half of line 1
  EXPECT_GT(brightPixels(216, 224), 0);  // its second half, ten pixels lower
  EXPECT_GT(brightPixels(234, 246), 0);
  EXPECT_EQ(brightPixels(248, 258), 0);  // line 2 fits: one row
  EXPECT_GT(brightPixels(260, 272), 0);
  EXPECT_EQ(kitDrawState().target, kKitBackBuffer);
}

TEST_F(ErrorReport, SavedDebugLogHasSingleLineEndsAndPlainBackslashes) {
  // Each "\x01\x02\x01" marker becomes one backslash and "\r\r\n" becomes "\r\n"; an existing
  // backslash is kept as it is.
  debugLog = "a\r\nb\\c\x01\x02\x01" "d\r\r\nend";
  saveDebugLog();
  EXPECT_EQ(fileText(folder / "DebugLog.txt"), "a\r\nb\\c\\d\r\nend");
  ASSERT_EQ(FakeDevices::opened.size(), 1u);
  EXPECT_EQ(FakeDevices::opened[0], exeFolder + "DebugLog.txt");
  // The confirmation is an ordinary report.
  EXPECT_NE(errorLog().find("デバッグウィンドウの内容をDebugLog.txtにセーブしました\r\n"), std::string::npos);
}

// What the save made of a whole log held in memory.
std::string savedLogOf(const std::string& log) {
  // Mirrors the save in order: carriage returns before each "\n" are dropped first, then markers
  // become backslashes, then line ends become "\r\n"; a lone "\x01\x02" is kept.
  std::string lineFeeds;
  for (char c : log) {
    if (c == '\n')
      while (!lineFeeds.empty() && lineFeeds.back() == '\r') lineFeeds.pop_back();
    lineFeeds += c;
  }
  return withCrLfLineEnds(replaceAll(lineFeeds, std::string("\x01\x02\x01"), "\\").c_str());
}

// A game that writes debug texts without end: memory holds no more than
// its bound of the log, the older text waits on disk, and the saved file
// is the whole log as before, reports' lines and all.
TEST_F(ErrorReport, ALongDebugLogIsSavedWholeWhileMemoryHoldsItsNewestPart) {
  constexpr size_t kMost = 64 << 10;
  const InterpreterServices savedServices = interpreterServices;
  // The saved services are put back at the end, so later tests see the real hook.
  interpreterServices.debugWindowOpen = [] { return true; };
  emptyDebugLog();
  setDebugLogMemoryBound(kMost, 8 << 10);
  // A fixed seed keeps the line lengths, and so the byte counts, the same on every run.
  std::mt19937 rng(11);
  std::string whole;
  size_t mostHeld = 0;
  for (int i = 0; i < 3000; ++i) {
    const int64_t before = wholeDebugLogBytes();
    // Six reports among the lines, at 250, 750 and so on; their lines land in the debug log too.
    if (i % 500 == 250) {
      FakeDevices::reset({kPushed});
      reportError(true, "report " + std::to_string(i), "\\here\r\n", "");
    } else {
      std::string line = "line " + std::to_string(i) + " " + std::string(rng() % 400, 'x');
      if (i % 3 == 0) line += "\r\r\n\x01\x02\x01";
      if (i % 7 == 0) line += "\x01\x02";
      appendDebugLogLine(line);
    }
    std::string added;
    // Reads every byte added since `before`, piece by piece, so `whole` rebuilds the log including
    // what moved to disk; an empty piece would never advance `at`.
    for (int64_t at = before; at < wholeDebugLogBytes(); at += static_cast<int64_t>(added.size())) {
      ASSERT_TRUE(readDebugLogPiece(at, size_t{1} << 20, added));
      ASSERT_FALSE(added.empty());
      whole += added;
    }
    // Capacity rather than size, since the bound is on memory held.
    mostHeld = std::max(mostHeld, debugLog.capacity());
  }
  EXPECT_LE(mostHeld, kMost);
  EXPECT_GT(debugLogBytesOnDisk(), 0);
  EXPECT_EQ(debugLogBytesDropped(), 0);
  EXPECT_EQ(wholeDebugLogBytes(), static_cast<int64_t>(whole.size()));
  // More than eight times the bound proves most of the text left memory.
  EXPECT_GT(whole.size(), 8 * kMost);
  // The window shows the newest text as before.
  EXPECT_TRUE(whole.ends_with(debugLog));
  EXPECT_GE(debugLog.size(), 2000u);

  FakeDevices::reset({kPushed});
  saveDebugLog();
  // EXPECT_TRUE with == keeps a failure from printing both texts of several hundred kilobytes.
  EXPECT_TRUE(fileText(folder / "DebugLog.txt") == savedLogOf(whole));
  // Emptied with the window's opening, on disk too.
  emptyDebugLog();
  EXPECT_EQ(wholeDebugLogBytes(), 0);
  setDebugLogMemoryBound(0, 0);
  interpreterServices = savedServices;
}

}  // namespace
