/*
 * Presents run-time error reports while a game runs. presentErrorReport writes the error log,
 * draws the band, extends debugLog and refreshes the debug window, then waits for an answer. Every
 * blocking or presenting step goes through the reportDevices table, which starts as the kit's own
 * table and can be swapped with setErrorReportDevices. reportSplitPosition uses unitLength to
 * break an over-wide line without cutting a UTF-8 character or an embedded block. saveDebugLog
 * writes the log file, opens it and then reports through reportError.
 */
#include "app/error_report_screen.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/debug_log_file.h"
#include "app/debug_window.h"
#include "app/function_keys.h"
#include "core/error_report.h"
#include "core/globals.h"
#include "core/path_helpers.h"
#include "core/processing_location.h"
#include "core/screen_geometry.h"
#include "core/text_encoding.h"
#include "core/text_helpers.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/debug_log.h"
#include "platform/attention.h"
#include "platform/clock.h"
#include "platform/draw_state.h"
#include "platform/fonts.h"
#include "platform/pixels.h"
#include "platform/primitives.h"
#include "platform/system.h"
#include "platform/text_draw.h"
#include "platform/window.h"
#include "state/input_state.h"
#include "state/save_variables.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

constexpr const char* kDebugLogName = "DebugLog.txt";
constexpr const char* kSeparator = "--------------------";
// The interpreter stops running commands for the frame at this count.
constexpr int32_t kStopInterpreterSteps = 5'000'000;
// Consecutive polls with a button held that end the wait on the next one.
constexpr int kHeldPollsAllowed = 10;

// The kit table is a function-local static, built on first call, so it exists before this pointer
// takes its address.
const ErrorReportDevices* reportDevices = &kitErrorReportDevices();

// Paths in messages are shown relative to the game folder.
void shortenPaths(std::string& line1, std::string& line2, std::string& line3) {
  if (exeFolder.empty()) return;
  const size_t at = line1.find(exeFolder);
  if (at != std::string::npos) line1.erase(0, at + exeFolder.size());
  if (line2.starts_with(exeFolder)) line2.erase(0, exeFolder.size());
  if (line3.starts_with(exeFolder)) line3.erase(0, exeFolder.size());
}

size_t unitLength(const std::string& text, size_t at) {
  const size_t rest = text.size() - at;
  const auto byte = static_cast<unsigned char>(text[at]);
  // A 0x01 marker with a length byte of 2 to 15 forms one unit of length+1 bytes from the marker,
  // clipped to the rest of the text; a length byte of 5 gives a 6-byte unit.
  if (byte == 0x01 && rest >= 2) {
    const auto length = static_cast<unsigned char>(text[at + 1]);
    if (length >= 2 && length <= 15) return std::min<size_t>(length + 1u, rest);
  }
  // Otherwise the lead byte gives a UTF-8 length of 1 to 4. A stray continuation byte, a truncated
  // sequence or a bad trail byte counts as one byte, so a scan always advances.
  size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 1;
  if (length > rest) return 1;
  for (size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// With mayBreak false the line stays in one row however wide it is; the width test uses the full
// screen width although text starts at x 10.
void drawReportLine(const std::string& line, int y, uint32_t colour, bool mayBreak) {
  if (!mayBreak || kitGetTextWidth(line, static_cast<int>(line.size())) < screenWidth) {
    kitDrawText(10, y, line, colour, 0);
    return;
  }
  const size_t cut = reportSplitPosition(line);
  kitDrawText(10, y, std::string_view(line).substr(0, cut), colour, 0);
  kitDrawText(10, y + 10, std::string_view(line).substr(cut), colour, 0);
}

void drawReportBand(const std::string& line1, const std::string& line2, const std::string& line3) {
  // The band sets its whole font each time; after an answer only the size is put back.
  kitSetDefaultFontName(translateUtf8(u"Meiryo"), -1);
  kitSetDefaultFontSize(11);
  kitSetDefaultFontType(2);
  kitSetDefaultFontThickness(5);
  // The band belongs on the screen even when a caller was drawing into a
  // graph at the moment of the report.
  const int32_t target = kitGetDrawTarget();
  kitSetDrawTarget(kKitBackBuffer);
  kitSetBlendMode(1, 240);
  // The band's width is rounded down to a multiple of screenScale, with a scale of zero or less
  // taken as 1: width 641 at scale 2 gives 640.
  const int scale = screenScale > 0 ? screenScale : 1;
  kitDrawBox(0, 192, (screenWidth / scale) * scale, 288, kitMakeColor(0, 50, 0), 1);
  kitSetBlendMode(0, 255);
  kitSetDrawBrightness(255, 255, 255);
  const uint32_t white = kitMakeColor(255, 255, 255);
  drawReportLine(line1, 200, white, true);
  drawReportLine(line2, 234, white, true);
  drawReportLine(line3, 260, white, false);
  // The band is flipped to the screen before the caller's draw target returns, so it stays visible
  // during the wait.
  reportDevices->flipScreen();
  kitSetDrawTarget(target);
}

std::string locationSuffix() {
  std::string suffix = " -->[";
  // An id of -1 means no such event is running, and that part is left out.
  if (currentMapEventId != -1) suffix += formatMessage("MapEv%d/", currentMapEventId);
  if (currentCommonEventId != -1) suffix += formatMessage(translateUtf8(u"ｺﾓﾝ%d/"), currentCommonEventId);
  suffix += formatMessage(translateUtf8(u"%d行]"), currentLine);
  return suffix;
}

void appendToDebugLog(const std::string& line1, const std::string& line2, const std::string& line3) {
  const std::string& locale = gameLocaleName();
  // debugLog holds code-page text, so each line is converted. No break follows line3, because the
  // caller appends the location suffix and then the break.
  debugLog += utf8ToCodePage(line1, locale);
  debugLog += "\r\n";
  debugLog += utf8ToCodePage(line2, locale);
  debugLog += "\r\n";
  debugLog += utf8ToCodePage(line3, locale);
}

// True when the player answered, false when the window was closed.
bool waitForAnswer() {
  // A window already closed ends the wait before any input is polled.
  if (reportDevices->processMessages() != 0) return false;
  int heldPolls = 0;
  for (;;) {
    reportDevices->pollInput();
    if (inputState.f11Held || inputState.f12Held) {
      reportDevices->handleFunctionKeys();
      return true;
    }
    if (inputState.decidePushed || inputState.mouseLeftPushed) return true;
    if (inputState.decideHeld || inputState.mouseLeftHeld) {
      // The eleventh consecutive held poll ends the wait, about 176 ms at 16 ms a poll.
      if (++heldPolls > kHeldPollsAllowed) return true;
    } else {
      heldPolls = 0;
    }
    reportDevices->waitMs(16);
    if (reportDevices->processMessages() != 0) return false;
  }
}

void endGameAfterClose() {
  // The stop count ends command running for this frame, while sceneState -1 marks the game as
  // ending.
  screenState.frameCommandSteps = kStopInterpreterSteps;
  screenState.sceneState = -1;
}

}  // namespace

const ErrorReportDevices& kitErrorReportDevices() {
  static const ErrorReportDevices kit{
      kitIsClosingWindow, kitProcessMessages, pollInput,
      kitWaitMs,          kitFlipScreen,      handleFunctionKeys,
      kitOpenWithDefaultProgram, kitShowsNothing,
  };
  return kit;
}

void setErrorReportDevices(const ErrorReportDevices* replacement) {
  reportDevices = replacement ? replacement : &kitErrorReportDevices();
}


size_t reportSplitPosition(const std::string& line) {
  // Whole units are taken from the start until the next would end past half the byte length; for 7
  // ASCII bytes half is 3 and the cut is 3.
  const size_t half = line.size() / 2;
  size_t at = 0;
  while (at < line.size()) {
    const size_t length = unitLength(line, at);
    if (at + length > half) break;
    at += length;
  }
  // A first character or block that alone reaches past the middle goes
  // whole into the first row.
  if (at == 0 && half > 0) at = unitLength(line, 0);
  // An empty or one-byte line gives 0, because half is 0.
  return at;
}

void presentErrorReport(bool flushSaves, std::string line1, std::string line2, std::string line3) {
  // Swallowed reports return before anything happens, the save flush included.
  if (screenState.stateReplaced || screenState.sceneState <= 0) return;
  if (flushSaves) flushDirtySaves();
  shortenPaths(line1, line2, line3);
  // The error log gets the lines even when the window is closing below.
  appendErrorLog(line1);
  appendErrorLog(line2);
  appendErrorLog(line3);
  appendErrorLog(kSeparator);
  // A closing window gets no band, no debug-log entry and no wait; the game only ends.
  if (reportDevices->isClosingWindow() != 0 || screenState.sceneState == -1) {
    endGameAfterClose();
    return;
  }
  drawReportBand(line1, line2, line3);
  appendToDebugLog(line1, line2, line3);
  screenState.lastErrorText = line1 + "\n" + line2 + "\n" + line3;
  debugLog += utf8ToCodePage(locationSuffix(), gameLocaleName());
  debugLog += "\r\n";
  // The log is bounded before the refresh takes its tail for the window.
  keepDebugLogBounded();
  refreshDebugWindow();
  // Without a display no one sees the report or could answer it: the game
  // goes on at once, and the report's time was the game's own.
  bool answered = true;
  if (reportDevices->showsNothing() == 0) {
    // The wait's result reaches `answered` through the by-reference capture.
    kitWaitOnUser([&] {
      answered = waitForAnswer();
      return true;
    });
  }
  if (!answered) {
    endGameAfterClose();
    return;
  }
  // Only the font size is restored; the name, type and thickness the band set remain.
  kitSetDefaultFontSize(systemState.defaultFontSize);
}

void saveDebugLog() {
  // Each escaped backslash of the log is saved as a backslash.
  const std::string path = exeFolder + kDebugLogName;
  // The file is written before the desktop program is asked to open it, and the confirmation is
  // reported last.
  writeDebugLogFile(path);
  reportDevices->openWithDefaultProgram(path);
  reportError(true, translateUtf8(u"デバッグウィンドウの内容をDebugLog.txtにセーブしました"), "", "");
}

void installErrorReportScreen() { setErrorPresenter(presentErrorReport); }
