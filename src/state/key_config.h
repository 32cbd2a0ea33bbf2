#pragma once
// The player's bindings for the decide, cancel and sub buttons (one
// keyboard key and one pad button each), the look-ups for a freshly pressed
// key or pad button, and the display names of keys.
//
// Codes as the game sees them: a keyboard key is 100 + the kit's key code
// (100-355); a pad button is 301-315 for buttons 0-14, whose bits in
// `padButtons` are 0x10 << (code - 301).

#include <cstdint>
#include <string>

struct SystemState;

// Slots: 0 decide, 1 cancel, 2 sub. Keyboard slots hold 100 + key code; pad
// slots hold the button's bit mask, not its code.
struct KeyConfig {
  int32_t keyboardDecide = 144;  // Z
  int32_t keyboardCancel = 145;  // X
  int32_t keyboardSub = 146;     // C
  int32_t padDecide = 0x10;      // button 0
  int32_t padCancel = 0x20;      // button 1
  int32_t padSub = 0x40;         // button 2
};

// Binds `code` to a slot of `state` (null: the global `systemState`). A
// code already bound to another slot of the same kind trades places with
// the slot's old value. Out-of-range codes change nothing (reported in test
// play).
void setKeyConfig(int code, int slot, bool keyboard, SystemState* state = nullptr);
// A keyboard slot as stored; a pad slot as its code 301-315 (0 for any
// other mask); 0 for a slot outside 0-2.
int getKeyConfig(int slot, bool keyboard, const SystemState* state = nullptr);
// The display name of a slot of the global `systemState`, or "".
std::string describeKeyConfig(int slot, bool keyboard);
// The display name of a kit key code, "???" for a key without one.
std::string getKeyName(int keyCode);

// The pad button mask `setKeyConfig` stores for a pad code 301-320, 0 for
// any other code; and the code 301-315 of a single-button mask, else 0.
int32_t padMaskOfCode(int code);
int padCodeOfMask(int32_t mask);

// A key held in the current poll, as 100 + key code, or 0. With `code` in
// 100..355 only that key is looked at. Otherwise keys 2-146 are scanned,
// leaving out the keys that edit or confirm text input; with `remember` or
// `filter`, a key down in the previous poll or equal to *lastKey is passed
// over, so a key is reported in the poll it goes down.
int findPressedKey(bool remember, bool filter, int* lastKey, int code);
// A pad button held in the current poll as its code 301-315, or 0; a
// button equal to *lastButton is not reported again.
int findPressedPadButton(bool remember, bool filter, int* lastButton, int code);
