#pragma once
// The one record through which the game sees the keyboard, the mouse and
// one pad. pollInput fills it once per frame and once per pass of every
// loop that waits for a key; everything else reads it and never asks the
// kit for input itself.
//
// Held means down in this poll; pushed means held in this poll and not in
// the previous one. Flags hold 0 or 1. Directions use numeric-keypad codes:
// 8 up, 2 down, 4 left, 6 right, 7/9/1/3 the diagonals, 0 none.

#include <array>
#include <cstdint>

#include "platform/input_devices.h"

// Injected mouse coordinates and wheel use this for "not injected".
inline constexpr int32_t notInjected = -1000;

using KeyTable = std::array<uint8_t, 256>;

inline constexpr KeyTable allKeysEnabled() {
  KeyTable table{};
  for (uint8_t& k : table) k = 1;
  return table;
}

struct InputState {
  uint8_t mousePrevLeft = 0, mousePrevRight = 0, mousePrevMiddle = 0;
  // The directions the game logic sees (from the recording during replay).
  uint8_t upHeld = 0, downHeld = 0, leftHeld = 0, rightHeld = 0;
  uint8_t ctrlHeld = 0, shiftHeld = 0;
  uint8_t ctrlPushed = 0, shiftPushed = 0;
  uint8_t upPushed = 0, downPushed = 0, leftPushed = 0, rightPushed = 0;
  // Which end of each axis was pressed last; at most one of a pair is 1.
  uint8_t verticalUpActive = 0, verticalDownActive = 0;
  uint8_t horizontalLeftActive = 0, horizontalRightActive = 0;
  // Which one of the four directions was pressed last.
  uint8_t latestUp = 0, latestDown = 0, latestLeft = 0, latestRight = 0;
  uint8_t mouseLeftHeld = 0, mouseRightHeld = 0, mouseMiddleHeld = 0;
  uint8_t mouseLeftPushed = 0, mouseRightPushed = 0, mouseMiddlePushed = 0;
  int32_t mouseX = 0, mouseY = 0;  // game coordinates
  int32_t direction8 = 0;
  int32_t direction4 = 0;
  int32_t direction4Pushed = 0;
  int32_t direction4Repeat = 0;
  int32_t direction8Changed = 0;
  int32_t direction8Repeat = 0;
  int32_t wheel = 0;
  int32_t mouseDeltaX = 0, mouseDeltaY = 0;
  int32_t verticalDirection = 0, verticalPushed = 0, verticalRepeat = 0;
  int32_t horizontalDirection = 0, horizontalPushed = 0, horizontalRepeat = 0;
  // The virtual buttons as the devices give them in this poll, also during
  // replay (where the frame loop reads them as speed keys).
  uint8_t decideKeyHeld = 0, cancelKeyHeld = 0, subKeyHeld = 0, extraKeyHeld = 0;
  // The virtual buttons the game logic sees.
  uint8_t decideHeld = 0, cancelHeld = 0, subHeld = 0, extraHeld = 0;
  uint8_t decidePushed = 0, cancelPushed = 0, subPushed = 0, extraPushed = 0;
  uint8_t f2Held = 0, f2Pushed = 0, f3Held = 0, f3Pushed = 0, f4Held = 0, f4Pushed = 0;
  uint8_t f5Held = 0, f5Pushed = 0, f6Held = 0, f6Pushed = 0, f7Held = 0, f7Pushed = 0;
  uint8_t f9Held = 0, f9Pushed = 0, f8Held = 0, f8Pushed = 0;
  uint8_t f10Held = 0, f10Pushed = 0, f10Released = 0;
  uint8_t f11Held = 0, f11Pushed = 0, f12Held = 0, f12Pushed = 0;
  uint8_t printKeyHeld = 0, printKeyPushed = 0;  // Print Screen, Scroll Lock or Pause
  int32_t lastMouseX = 0, lastMouseY = 0;
  // This poll's position before clamping and scaling; a negative y is above
  // the game screen.
  int32_t rawMouseX = 0, rawMouseY = 0;
  KeyTable keys{};     // effective state by kit key code
  KeyTable rawKeys{};  // the keyboard as read, whatever the focus
  KeyTable prevKeys{};
  uint8_t decideRepeatTick = 0, cancelRepeatTick = 0;
  int32_t decideHoldFrames = 0, cancelHoldFrames = 0;
  // Pad buttons as the kit gives them, plus 0x4000 / 0x8000 for the left /
  // right trigger pressed.
  uint32_t padButtons = 0;

  // Input injected by the game's key-state command, counted by the next
  // poll only.
  uint8_t injectDecide = 0, injectCancel = 0, injectSub = 0;
  uint8_t injectUp = 0, injectDown = 0, injectLeft = 0, injectRight = 0;
  KeyTable injectKeys{};
  uint8_t injectMouseLeft = 0, injectMouseMiddle = 0, injectMouseRight = 0, injectWheelSet = 0;
  int32_t injectMouseX = notInjected, injectMouseY = notInjected, injectWheel = notInjected;

  // Written by the key-enable command.
  KeyTable keyEnabled = allKeysEnabled();
  uint8_t decideEnabled = 1, cancelEnabled = 1, subEnabled = 1;
  uint8_t upEnabled = 1, downEnabled = 1, leftEnabled = 1, rightEnabled = 1;
  // Read by the hero's movement, not by the poll.
  uint8_t heroUseDecide = 1, heroUseCancel = 1, heroUseSub = 1;
  uint8_t heroUseUp = 1, heroUseDown = 1, heroUseLeft = 1, heroUseRight = 1;
  uint8_t mouseEnabled = 1, padEnabled = 1;

  uint8_t escHeld = 0, escPushed = 0;
  // The hat is used only while set: a hat that reports an angle at rest is
  // ignored until it once reports centred.
  uint8_t povTrusted = 1;
  uint8_t windowsKeyHeld = 0, windowsKeyPushed = 0;
  KitJoypadDirectInputState padRecord{};
  KitJoypadXInputState padXInputRecord{};
  uint8_t enterInjected = 0;
  int32_t povRaw = -1;       // hat 0 this poll, -1 centred
  int32_t povLastPure = -1;  // last hat angle on an axis
  int32_t povResolved = -1;  // the hat as one of 0, 9000, 18000, 27000
  int32_t stickX = 0, stickY = 0, stickRX = 0, stickRY = 0;
  int32_t leftTrigger = 0, rightTrigger = 0;  // -1 without a standard-layout pad
  int32_t stickZ = 0;
};

extern InputState inputState;

// The defaults of a title/reset pass. What the poll remembers between calls
// (previous held flags, window focus history) is not touched.
void resetInputState();
// One poll of the devices into inputState (main thread only).
void pollInput();

// Tests replace where the poll learns the window's focus; nullptr restores
// the kit's answer.
using WindowActiveSource = int (*)();
void setWindowActiveSource(WindowActiveSource source);
