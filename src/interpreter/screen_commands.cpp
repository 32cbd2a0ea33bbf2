/*
 * Turns the screen colour and transition commands into state that the per-frame screen effects
 * run. cmdScreenColor maps 0..200 channel values to signed 16-bit tone or flash targets in
 * `systemState` and starts their frame counters. The transition path first captures the screen
 * into `screenState`'s transition buffer, then beginPreparedTransition copies the prepared time,
 * rule graph and fade into the running transition; the capture must come first.
 */
#include "interpreter/screen_commands.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/screen_geometry.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/command_families.h"
#include "platform/capture.h"
#include "platform/handles.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

// Set in the packed argument, the colours start a flash instead of a tone change.
constexpr int32_t kFlashBit = 1 << 24;
// The timers are 16-bit and run while they are not negative: the longest
// change that still counts down is this many frames.
constexpr int32_t kLongestEffectFrames = std::numeric_limits<int16_t>::max();

// 0..200 with 100 neutral, to -255..255, truncated toward zero. Values far
// outside the range stay at the ends of the 16-bit field instead of
// wrapping to the other sign.
int16_t screenChannel(int32_t value) {
  // Worked: 0 gives -255, 100 gives 0, 150 gives 127 (12750 / 100, truncated); 64-bit math keeps
  // huge inputs from overflowing before the clamp.
  const int64_t scaled = (int64_t{value} - 100) * 255 / 100;
  return static_cast<int16_t>(
      std::clamp<int64_t>(scaled, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

int16_t flashChannel(int32_t value) {
  // Shifted so neutral 100 gives 255 and 0 gives 0; the cap keeps a clamped high channel from
  // passing the 16-bit field.
  return static_cast<int16_t>(std::min<int32_t>(screenChannel(value) + 255, std::numeric_limits<int16_t>::max()));
}

// Fits the registry's handler shape; cmdPrepareTransition itself takes no interpreter, so a load
// can call it directly.
bool prepareTransitionCommand(EventInterpreter&) { return cmdPrepareTransition(); }

}  // namespace

bool cmdScreenColor(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t packed = argumentAt(command, 1);
  // A negative time would leave the timers below 0, where the change never
  // runs: it takes effect at once instead.
  const int32_t time = std::clamp(resolveArgument(interpreter, argumentAt(command, 2)), 0, kLongestEffectFrames - 1);
  // Time 0 becomes one frame; the clamp to one below the limit keeps the +1 inside 16 bits.
  const auto frames = static_cast<int16_t>(time + 1);

  // Bytes 0, 1 and 2 hold red, green and blue, e.g. 0x00C86432 gives 50, 100, 200.
  int32_t red = packed & 0xFF;
  int32_t green = (packed >> 8) & 0xFF;
  int32_t blue = (packed >> 16) & 0xFF;
  // A longer command gives each channel as its own argument, so a variable can supply it.
  if (command.intArgs.size() >= 4) {
    red = resolveArgument(interpreter, argumentAt(command, 3));
    green = resolveArgument(interpreter, argumentAt(command, 4));
    blue = resolveArgument(interpreter, argumentAt(command, 5));
  }

  SystemState& s = systemState;
  if ((packed & kFlashBit) != 0) {
    s.flashRed = flashChannel(red);
    s.flashGreen = flashChannel(green);
    s.flashBlue = flashChannel(blue);
    s.flashFramesLeft = frames;
    s.flashFrames = frames;
  } else {
    // A new tone change starts from the tone now shown, even mid-change.
    s.toneStartRed = s.toneRed;
    s.toneStartGreen = s.toneGreen;
    s.toneStartBlue = s.toneBlue;
    s.toneTargetRed = screenChannel(red);
    s.toneTargetGreen = screenChannel(green);
    s.toneTargetBlue = screenChannel(blue);
    s.toneFramesLeft = frames;
    s.toneFrames = frames;
  }
  return true;
}

bool cmdPrepareTransition() {
  ScreenState& s = screenState;
  // A running transition is refused before capturing, so its source picture is not overwritten.
  if (s.drawSuppressed == 0 && s.windowOpen == 0) {
    if (s.transitionActive) return false;
    s.drawSuppressed = 1;
    kitCopyScreenToGraph(0, 0, screenWidth, screenHeight, s.transitionBuffer(), 1);
  }
  if (s.transitionActive) return false;
  beginPreparedTransition();
  return true;
}

void startPreparedTransitionFromScreen() {
  ScreenState& s = screenState;
  if (s.windowOpen != 0 || s.transitionActive) return;
  kitCopyScreenToGraph(0, 0, screenWidth, screenHeight, s.transitionBuffer(), 1);
  beginPreparedTransition();
}

void beginPreparedTransition() {
  ScreenState& s = screenState;
  s.drawSuppressed = 0;
  s.transitionActive = 1;
  s.transitionTimeLeft = s.transitionValue;
  // The prepared graph may be the running one; releasing it then would free the handle still in
  // use.
  if (s.transitionRuleGraph != s.ruleGraph) kitReleaseHandle(s.transitionRuleGraph);
  s.transitionFade = s.noTransitionRule;
  s.transitionRuleGraph = s.ruleGraph;
  s.transitionDrawTimeLeft = s.transitionValue;
  s.transitionFrames = s.transitionValue;
}

void registerScreenCommands() {
  registerCommand(151, cmdScreenColor, CommandOutcome::result);
  registerCommand(162, prepareTransitionCommand, CommandOutcome::result);
}
