/*
 * Keeps the window title current once per drawn frame. updateTitleBar counts frames, lets the
 * window-scale warning hold the title for up to 3.5 s, then writes the title that
 * screenState.titleBarMode selects and publishes the drawn rate in system variable 32. All helpers
 * share the file-scope `bar`. Its lastTitleMode is saved at the end of each update, so the next
 * frame can tell that the mode was switched.
 */
#include "app/title_bar.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "app/debug_overlay.h"
#include "app/title_bar_texts.h"
#include "core/game_ini_settings.h"
#include "core/globals.h"
#include "core/screen_geometry.h"
#include "data/game_basic_data.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "platform/clock.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/primitives.h"
#include "platform/input_devices.h"
#include "platform/text_format.h"
#include "platform/window.h"
#include "state/input_state.h"
#include "state/replay_recorder.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

// Lives for the run: a title/reset pass does not start the count again.
struct TitleBarState {
  bool started = false;
  // Frames counted since drawnSecondStart; the timing title also reads it for its
  // every-fifth-frame test.
  int32_t drawnFrameCount = 0;
  int32_t drawnSecondStart = 0;
  // Frames counted in the last completed second: the drawn rate that is shown and published.
  int32_t lastSecondFrames = 0;
  // What the title last showed; -1 makes the next plain mode write it.
  int32_t lastTitleMode = -1;
  // Figures the information title last showed; a change in any of them rewrites it.
  int32_t lastShownDrawRate = 60;
  int32_t lastShownInternalRate = 60;
  int32_t lastShownSkip = -1;
  // The warning after a change of the window scale.
  double lastWindowScale = 1.0;
  int64_t scaleWarningEnd = 0;  // ms on the microsecond clock
  int32_t scaleWarningSeconds = 0;
  // Interpreter steps of the recent frames.
  std::array<int32_t, 5> stepSamples{};
  // Next slot of the five-entry ring in stepSamples.
  size_t stepPosition = 0;
};
TitleBarState bar;

// -10 asks for the plain title to be written again (a title/reset pass, a
// loaded save); 0 keeps it once written.
constexpr int32_t kRewritePlainTitle = -10;
constexpr int32_t kPlainTitle = 0;
constexpr int32_t kInformationTitle = 1;
constexpr int64_t kScaleWarningMs = 3500;

int64_t nowMs() { return kitGetUs() / 1000; }

// False when the warning holds the title this frame.
bool updateScaleWarning() {
  const double scale = kitGetWindowScale();
  const int64_t now = nowMs();
  // Any change of scale restarts the 3.5 s countdown, but only a scale other than 1.0 shows the
  // warning.
  if (scale != bar.lastWindowScale) {
    bar.scaleWarningEnd = now + kScaleWarningMs;
    bar.lastWindowScale = scale;
  }
  if (now < bar.scaleWarningEnd && scale != 1.0) {
    if (screenState.titleBarMode != bar.lastTitleMode) {
      // The player switched the title's mode: the warning gives way at once.
      bar.scaleWarningEnd = now;
      bar.scaleWarningSeconds = -1;
      return true;
    }
    // Whole seconds left, truncated: 3500 ms left gives 3, 999 ms gives 0. The title is rewritten
    // only when this number changes.
    const int32_t seconds = static_cast<int32_t>((bar.scaleWarningEnd - now) / 1000);
    if (seconds != bar.scaleWarningSeconds) {
      bar.scaleWarningSeconds = seconds;
      kitSetWindowTitle(scaleWarningText(seconds));
    }
    // With under a second left the warning ends this frame, and -1 makes the active mode write its
    // title again.
    if (seconds >= 1) return false;
    bar.lastTitleMode = -1;
    return true;
  }
  // The first frame after a warning ended or gave way forces one rewrite of the title.
  if (bar.scaleWarningSeconds != 0) {
    bar.scaleWarningSeconds = 0;
    bar.lastTitleMode = -1;
  }
  return true;
}

void countDrawnSecond() {
  const int32_t now = kitGetMs();
  // Once a second has passed, the frames counted in it become the drawn rate, for example 58
  // frames give 58.
  if (kitMsBetween(now, bar.drawnSecondStart) >= 1000) {
    bar.lastSecondFrames = bar.drawnFrameCount;
    bar.drawnFrameCount = 0;
    bar.drawnSecondStart = now;
  }
}

int32_t mostRecentSteps() {
  // Stores this frame's step count in the ring and returns the largest of the five. The result is
  // at least 0 because the first sample is clamped.
  bar.stepSamples[bar.stepPosition] = screenState.frameCommandSteps;
  bar.stepPosition = (bar.stepPosition + 1) % bar.stepSamples.size();
  int32_t most = std::max(0, bar.stepSamples[0]);
  for (size_t i = 1; i < bar.stepSamples.size(); ++i) most = std::max(most, bar.stepSamples[i]);
  return most;
}

void writeTimingTitle(int mouseX, int mouseY) {
  // The scale is at least 1, so the division is defined. Window pixels become game pixels: x 640
  // at scale 2 gives 320.
  const int32_t scale = std::max(1, screenScale);
  TimingTitleValues v;
  v.updateTime = updateTimeText(screenState.updateTimes);
  v.commandSteps = mostRecentSteps();
  v.drawnRate = bar.lastSecondFrames;
  v.drawTimeUs = screenState.drawTime;
  v.skipLevel = systemState.frameSkipLevel;
  v.internalRate = systemState.framesPerSecond;
  v.mouseX = mouseX / scale;
  v.mouseY = mouseY / scale;
  v.graphCount = kitGetGraphCount();
  kitSetWindowTitle(timingTitleText(v));
}

void writeInformationTitleOnChange() {
  const int32_t mode = screenState.titleBarMode;
  // Only the mode and the three rate figures are compared; when all match, the title is left as it
  // is.
  if (mode == bar.lastTitleMode && bar.lastSecondFrames == bar.lastShownDrawRate &&
      systemState.framesPerSecond == bar.lastShownInternalRate && systemState.frameSkipLevel == bar.lastShownSkip)
    return;
  kitSetWindowTitle(informationTitleText(bar.lastSecondFrames, systemState.framesPerSecond,
                                         systemState.frameSkipLevel, screenState.cursorClipAllowed,
                                         screenState.cursorClipOn));
  bar.lastShownDrawRate = bar.lastSecondFrames;
  bar.lastShownInternalRate = systemState.framesPerSecond;
  bar.lastShownSkip = systemState.frameSkipLevel;
}

void writeTitle(int mouseX, int mouseY) {
  int32_t& mode = screenState.titleBarMode;
  // -10 is written once and turned into 0. Mode 0 rewrites only if the title showed another mode
  // last frame.
  if (mode == kRewritePlainTitle || (mode == kPlainTitle && bar.lastTitleMode != kPlainTitle)) {
    kitSetWindowTitle(plainTitleBarText());
    mode = kPlainTitle;
  } else if (mode == kInformationTitle && !testPlay) {
    writeInformationTitleOnChange();
  } else if (mode == kInformationTitle) {
    if (bar.drawnFrameCount % 5 == 0) writeTimingTitle(mouseX, mouseY);
  }
}

}  // namespace

std::string plainTitleBarText() {
  // The software-mode mark is added only when softModeFlag is 1 or more; otherwise it is empty.
  const std::string softMark = gameIniSettings.softModeFlag >= 1 ? translateUtf8(u"【ソフトウェアモード】") : "";
  const std::string& title = gameBasicData.gameTitle();
  const std::string& suffix = gameBasicData.titleSuffix();
  if (screenState.cursorClipAllowed == 1) {
    return formatMessage(translateUtf8(u"%s%s \u3000%s\u3000 F4:画面変更 / F8:情報変更 / F9:カーソルロック[%s]"), title,
                         suffix, softMark, std::string(screenState.cursorClipOn == 1 ? "ON" : "OFF"));
  }
  return formatMessage(translateUtf8(u"%s%s \u3000%s\u3000 F4:画面変更 / F8:情報変更"), title, suffix, softMark);
}

void updateTitleBar() {
  // The first call starts the first one-second counting window.
  if (!bar.started) {
    bar.started = true;
    bar.drawnSecondStart = kitGetMs();
  }
  bar.drawnFrameCount += 1;
  // While the warning holds the title, nothing else runs this frame. That includes the
  // lastTitleMode update, so updateScaleWarning sees a mode switch on the next frame.
  if (!updateScaleWarning()) return;
  countDrawnSecond();
  if (replayPlayback)
    kitDrawFormattedText(530, 460, kitMakeColor(235, 235, 255), "%s", replayClockText(replayRecorder.playedPolls));
  int mouseX = 0, mouseY = 0;
  kitGetMousePosition(&mouseX, &mouseY);
  writeTitle(mouseX, mouseY);
  if (testPlay && inputState.f8Held) drawDebugOverlay();
  systemState.systemValue32 = bar.lastSecondFrames;
  // Saved after writing, so the next frame's checks can tell whether the mode changed.
  bar.lastTitleMode = screenState.titleBarMode;
}

// Replaces every field with its initial value, including the one-second window, which restarts on
// the next update.
void resetTitleBar() { bar = TitleBarState{}; }
