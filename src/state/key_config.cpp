/*
 * Keeps the decide, cancel and sub bindings of a KeyConfig, storing keyboard codes as given and
 * pad codes as button bit masks, and swaps values so no two slots of one kind hold the same
 * binding. Key display names come from a 256-entry table indexed by kit key code. The two find
 * functions read inputState as the last poll left it and report a newly pressed key or pad button,
 * using a caller-owned last-value variable and, for keys, the previous poll's table.
 */
#include "state/key_config.h"

#include <array>

#include "core/error_report.h"
#include "core/globals.h"
#include "i18n/translate.h"
#include "state/input_state.h"
#include "state/system_state.h"

namespace {

// Keyboard codes are 100 + kit key code, so this range covers kit codes 0-255, the size of
// KeyTable.
constexpr int firstKeyboardCode = 100;
constexpr int lastKeyboardCode = 355;
constexpr int firstPadCode = 301;
constexpr int lastPadButtonCode = 315;
constexpr int lastPadCode = 320;

// As a template it returns a const pointer for a const KeyConfig, so the setter and the getters
// share it; a slot outside 0-2 gives nullptr.
template <typename Config>
auto slotField(Config& config, int slot, bool keyboard) -> decltype(&config.keyboardDecide) {
  switch (slot) {
    case 0: return keyboard ? &config.keyboardDecide : &config.padDecide;
    case 1: return keyboard ? &config.keyboardCancel : &config.padCancel;
    case 2: return keyboard ? &config.keyboardSub : &config.padSub;
    default: return nullptr;
  }
}


}  // namespace

// Codes 301-317 shift 0x10 left by their offset, e.g. 305 gives 0x10 << 4 = 0x100.
int32_t padMaskOfCode(int code) {
  // Codes 318 and 319 repeat the buttons of 307 and 310.
  if (code == 318) return 0x400;
  if (code == 319) return 0x2000;
  // padCodeOfMask only matches the masks of 301-315, so 316, 317 and 320 read back as 0, and 318
  // and 319 read back as 307 and 310.
  if (code == 320) return 0x400000;
  if (code >= firstPadCode && code <= 317) return int32_t{0x10} << (code - firstPadCode);
  return 0;
}

int padCodeOfMask(int32_t mask) {
  for (int code = firstPadCode; code <= lastPadButtonCode; ++code) {
    if (mask == (int32_t{0x10} << (code - firstPadCode))) return code;
  }
  return 0;
}

void setKeyConfig(int code, int slot, bool keyboard, SystemState* state) {
  int32_t value = code;
  if (keyboard) {
    if (code < firstKeyboardCode || code > lastKeyboardCode) {
      if (testPlay) reportError(true, translateUtf8("ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました"));
      return;
    }
  } else {
    if (code < firstPadCode || code > lastPadCode) {
      if (testPlay) reportError(true, translateUtf8("ERROR:キー設定(パッド)で範囲外(301～308外)の値を与えました"));
      return;
    }
    value = padMaskOfCode(code);
  }
  KeyConfig& config = (state ? *state : systemState).keyConfig;
  int32_t* target = slotField(config, slot, keyboard);
  if (!target) return;
  // No value is bound twice: a slot that already holds it takes the
  // target's old value, so the two bindings trade places.
  for (int other = 0; other < 3; ++other) {
    int32_t* field = slotField(config, other, keyboard);
    // Example: decide 144, cancel 145; binding 145 to decide sets cancel to 144, then decide to
    // 145.
    if (field != target && *field == value) *field = *target;
  }
  *target = value;
}

int getKeyConfig(int slot, bool keyboard, const SystemState* state) {
  const KeyConfig& config = (state ? *state : systemState).keyConfig;
  const int32_t* field = slotField(config, slot, keyboard);
  if (!field) return 0;
  // Pad slots go through padCodeOfMask, so the default padSub mask 0x40 reads as 303.
  return keyboard ? *field : padCodeOfMask(*field);
}

std::string describeKeyConfig(int slot, bool keyboard) {
  const int32_t* field = slotField(systemState.keyConfig, slot, keyboard);
  if (!field) return {};
  if (keyboard) return getKeyName(static_cast<int>(static_cast<int64_t>(*field) - firstKeyboardCode));
  const int code = padCodeOfMask(*field);
  if (code == 0) return {};
  // The shown number is 1-based: code 301 shows as 1.
  return translateUtf8("ボタン" + std::to_string(code - firstPadCode + 1));
}

namespace {

struct KeyName {
  const char* text = nullptr;
  bool translated = false;
};

std::array<KeyName, 256> buildKeyNames() {
  std::array<KeyName, 256> names{};
  // `run` gives consecutive kit codes to a list, e.g. 30 through 38 get A through L; codes never
  // set keep a null text.
  auto set = [&](int code, const char* text, bool translated = false) { names[code] = {text, translated}; };
  auto run = [&](int first, std::initializer_list<const char*> texts) {
    for (const char* text : texts) set(first++, text);
  };
  set(1, "ESC");
  run(2, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-"});
  set(14, "BS");
  run(15, {"TAB", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "Enter"});
  set(29, "左Ctrl", true);
  run(30, {"A", "S", "D", "F", "G", "H", "J", "K", "L"});
  set(39, ";", true);
  set(42, "左Shift", true);
  set(43, "\\");
  run(44, {"Z", "X", "C", "V", "B", "N", "M"});
  set(51, ",", true);
  run(52, {".", "/"});
  set(54, "右Shift", true);
  set(55, "Num *");
  set(56, "左Alt", true);
  run(57, {"SPACE", "Caps", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "NumLock", "Scroll",
           "Num 7", "Num 8", "Num 9", "Num -", "Num 4", "Num 5", "Num 6", "Num +", "Num 1", "Num 2", "Num 3",
           "Num 0", "Num ."});
  run(87, {"F11", "F12"});
  set(125, "\\");
  run(144, {"^", "@"});
  set(146, ":", true);
  set(156, "Num Enter");
  set(157, "右Ctrl", true);
  set(181, "Num /");
  set(184, "右Alt", true);
  set(197, "Pause");
  set(199, "HOME");
  set(200, "↑", true);
  set(201, "PageUp");
  set(203, "←", true);
  set(205, "→", true);
  set(207, "END");
  set(208, "↓", true);
  set(209, "PageDown");
  set(211, "DEL");
  return names;
}

}  // namespace

std::string getKeyName(int keyCode) {
  static const std::array<KeyName, 256> names = buildKeyNames();
  if (keyCode < 0 || keyCode > 255 || !names[keyCode].text) return "???";
  const KeyName& name = names[keyCode];
  return name.translated ? translateUtf8(std::string_view(name.text)) : name.text;
}

namespace {

// Keys that edit or confirm text input are never taken as a bound key.
bool skippedByKeySearch(int key) {
  switch (key) {
    case 1: case 14: case 28: case 42: case 54: case 57: case 58: case 112: return true;
    default: return false;
  }
}

}  // namespace

// A null lastKey points at a local. With remember, *lastKey is cleared first, so only prevKeys
// filters; with filter alone, the caller's *lastKey also filters and the scan sets it to 0.
int findPressedKey(bool remember, bool filter, int* lastKey, int code) {
  int unused = 0;
  if (!lastKey) lastKey = &unused;
  if (remember) *lastKey = 0;
  if (code >= firstKeyboardCode && code <= lastKeyboardCode) {
    // A single requested key is reported whenever held, without the previous-poll check.
    return inputState.keys[code - firstKeyboardCode] ? code : 0;
  }
  // Ascending scan: the lowest held key wins, and codes above 146, such as the arrows, are found
  // only through `code`. Example: Z (kit 44) going down gives 144; next poll prevKeys[44] is set
  // and it is passed over.
  for (int key = 2; key <= 146; ++key) {
    if (skippedByKeySearch(key) || !inputState.keys[key]) continue;
    if (!remember && !filter) return firstKeyboardCode + key;
    if (key == *lastKey || inputState.prevKeys[key]) continue;
    *lastKey = remember ? key : 0;
    return firstKeyboardCode + key;
  }
  *lastKey = 0;
  return 0;
}

// There is no previous-poll check here; a held button is held back only while it equals
// *lastButton.
int findPressedPadButton(bool remember, bool filter, int* lastButton, int code) {
  int unused = 0;
  if (!lastButton) lastButton = &unused;
  if (!remember && !filter) *lastButton = 0;
  auto pressed = [](int c) {
    return (inputState.padButtons & (uint32_t{0x10} << (c - firstPadCode))) != 0;
  };
  int found = 0;
  // Code 300 and codes 316-320 test no bit, so they find nothing.
  if (code >= 300 && code <= lastPadCode) {
    if (code >= firstPadCode && code <= lastPadButtonCode && pressed(code)) found = code;
  } else {
    for (int c = firstPadCode; c <= lastPadButtonCode && !found; ++c) {
      if (pressed(c)) found = c;
    }
  }
  if (found == 0) {
    *lastButton = 0;
    return 0;
  }
  // Example with remember: button 0 down gives 301 and stores it; later calls return 0 while it
  // stays down, and release stores 0.
  if (found == *lastButton) return 0;
  *lastButton = remember ? found : 0;
  return found;
}
