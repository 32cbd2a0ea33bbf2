/*
 * Maps SDL scancodes to the kit's own key numbering, for US and Japanese layouts, and reads
 * injected keyboard state. The table tests check three things: single codes, that unknown input
 * maps to 0, and that no two physical keys share a code except known twins. Every code the game
 * names must be reachable from some scancode. The wait tests replace the clock with one whose
 * sleeps advance a scripted keyboard. kitWaitKey returns only on a key pressed after the call
 * began, and it can be replaced by a handler.
 */
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

#include "platform/clock.h"
#include "platform/input_devices.h"
#include "platform/key_codes.h"

namespace {

// One expected mapping: an SDL scancode and the kit code it must give.
struct KeyCase {
  SDL_Scancode scancode;
  int code;
};

// Scancodes name physical places, so this table holds whatever the host's layout setting is.
TEST(InputKeyCodes, UsLayoutMatchesKitNumbering) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01},     {SDL_SCANCODE_1, 0x02},
      {SDL_SCANCODE_9, 0x0A},          {SDL_SCANCODE_0, 0x0B},
      {SDL_SCANCODE_BACKSPACE, 0x0E},  {SDL_SCANCODE_TAB, 0x0F},
      {SDL_SCANCODE_Q, 0x10},          {SDL_SCANCODE_P, 0x19},
      {SDL_SCANCODE_RETURN, 0x1C},     {SDL_SCANCODE_LCTRL, 0x1D},
      {SDL_SCANCODE_A, 0x1E},          {SDL_SCANCODE_L, 0x26},
      {SDL_SCANCODE_SEMICOLON, 0x27},  {SDL_SCANCODE_LSHIFT, 0x2A},
      {SDL_SCANCODE_BACKSLASH, 0x2B},  {SDL_SCANCODE_Z, 0x2C},
      {SDL_SCANCODE_X, 0x2D},          {SDL_SCANCODE_C, 0x2E},
      {SDL_SCANCODE_M, 0x32},          {SDL_SCANCODE_SLASH, 0x35},
      {SDL_SCANCODE_RSHIFT, 0x36},     {SDL_SCANCODE_LALT, 0x38},
      {SDL_SCANCODE_SPACE, 0x39},      {SDL_SCANCODE_CAPSLOCK, 0x3A},
      {SDL_SCANCODE_F1, 0x3B},         {SDL_SCANCODE_F10, 0x44},
      {SDL_SCANCODE_F11, 0x57},        {SDL_SCANCODE_F12, 0x58},
      {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46},
      {SDL_SCANCODE_KP_7, 0x47},       {SDL_SCANCODE_KP_8, 0x48},
      {SDL_SCANCODE_KP_9, 0x49},       {SDL_SCANCODE_KP_MINUS, 0x4A},
      {SDL_SCANCODE_KP_4, 0x4B},       {SDL_SCANCODE_KP_5, 0x4C},
      {SDL_SCANCODE_KP_6, 0x4D},       {SDL_SCANCODE_KP_PLUS, 0x4E},
      {SDL_SCANCODE_KP_1, 0x4F},       {SDL_SCANCODE_KP_2, 0x50},
      {SDL_SCANCODE_KP_3, 0x51},       {SDL_SCANCODE_KP_0, 0x52},
      {SDL_SCANCODE_KP_PERIOD, 0x53},  {SDL_SCANCODE_KP_MULTIPLY, 0x37},
      {SDL_SCANCODE_KP_ENTER, 0x9C},   {SDL_SCANCODE_KP_DIVIDE, 0xB5},
      {SDL_SCANCODE_RCTRL, 0x9D},      {SDL_SCANCODE_RALT, 0xB8},
      {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_PAUSE, 0xC5},
      {SDL_SCANCODE_HOME, 0xC7},       {SDL_SCANCODE_UP, 0xC8},
      {SDL_SCANCODE_PAGEUP, 0xC9},     {SDL_SCANCODE_LEFT, 0xCB},
      {SDL_SCANCODE_RIGHT, 0xCD},      {SDL_SCANCODE_END, 0xCF},
      {SDL_SCANCODE_DOWN, 0xD0},       {SDL_SCANCODE_PAGEDOWN, 0xD1},
      {SDL_SCANCODE_INSERT, 0xD2},     {SDL_SCANCODE_DELETE, 0xD3},
      {SDL_SCANCODE_LGUI, 0xDB},       {SDL_SCANCODE_RGUI, 0xDC},
      {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
      {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
  };
  // The scancode's SDL name is printed when a mapping fails.
  for (const KeyCase& c : cases) {
    EXPECT_EQ(kitKeyCodeFromScancode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
  }
}

// With the Japanese flag, the symbol keys move to other codes while letters, Return, arrows and
// INTERNATIONAL3 keep their US codes.
TEST(InputKeyCodes, JapaneseLayoutRenamesOnlyTheSymbolKeys) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_EQUALS, 0x90},       {SDL_SCANCODE_LEFTBRACKET, 0x91},
      {SDL_SCANCODE_RIGHTBRACKET, 0x1A}, {SDL_SCANCODE_APOSTROPHE, 0x92},
      {SDL_SCANCODE_BACKSLASH, 0x1B},    {SDL_SCANCODE_GRAVE, 0x94},
      // Unchanged places.
      {SDL_SCANCODE_SEMICOLON, 0x27},    {SDL_SCANCODE_Z, 0x2C},
      {SDL_SCANCODE_RETURN, 0x1C},       {SDL_SCANCODE_UP, 0xC8},
      {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(kitKeyCodeFromScancode(c.scancode, true), c.code) << SDL_GetScancodeName(c.scancode);
  }
}

// Code 0 means no key, both for scancodes SDL does not know and for values outside the table's
// range, including negative ones.
TEST(InputKeyCodes, UnknownAndOutOfRangeScancodesGiveNoKey) {
  EXPECT_EQ(kitKeyCodeFromScancode(SDL_SCANCODE_UNKNOWN), 0);
  EXPECT_EQ(kitKeyCodeFromScancode(-1), 0);
  EXPECT_EQ(kitKeyCodeFromScancode(SDL_NUM_SCANCODES), 0);
  EXPECT_EQ(kitKeyCodeFromScancode(100000, true), 0);
  // The previous-track media key shares its number with "^"; it must not
  // read as that key.
  EXPECT_EQ(kitKeyCodeFromScancode(SDL_SCANCODE_AUDIOPREV), 0);
}

// A slip in the table (two keys on one code) would make one key press
// another; only the known twins may share.
TEST(InputKeyCodes, NoTwoKeysShareACodeUnlessTheyAreTheSameKey) {
  // Sets of scancodes that are the same physical key under different names and may share one code.
  const std::set<std::set<int>> twins = {
      {SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH},
      {SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_SYSREQ},
      {SDL_SCANCODE_INTERNATIONAL2, SDL_SCANCODE_LANG3, SDL_SCANCODE_LANG4},
      // Half-width/full-width: the grave place on a Japanese board, or its own code.
      {SDL_SCANCODE_GRAVE, SDL_SCANCODE_LANG5},
  };
  // Both layouts are checked, since the Japanese one moves symbol keys onto codes the US one also
  // uses.
  for (bool japanese : {false, true}) {
    std::map<int, std::set<int>> byCode;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
      // Scancodes that give 0 are skipped, so only real key codes are grouped.
      if (int code = kitKeyCodeFromScancode(sc, japanese)) byCode[code].insert(sc);
    }
    for (const auto& [code, scancodes] : byCode) {
      if (scancodes.size() > 1) {
        // A shared code passes only if its full set of scancodes equals one of the twin sets.
        EXPECT_TRUE(twins.count(scancodes)) << "code " << code << (japanese ? " (Japanese)" : "");
      }
    }
  }
}

// Every key the game can name or test is reachable from some key.
TEST(InputKeyCodes, EveryKeyTheGameNamesHasAPlace) {
  // The codes the game can name: 1 to 12, 14 to 83, and the listed higher codes.
  std::set<int> named;
  for (int k = 1; k <= 12; ++k) named.insert(k);
  for (int k = 14; k <= 83; ++k) named.insert(k);
  for (int k : {87, 88, 125, 144, 145, 146, 148, 156, 157, 181, 183, 184, 197, 199, 200, 201, 203,
                205, 207, 208, 209, 210, 211, 219, 220}) {
    named.insert(k);
  }
  std::set<int> reachable;
  for (bool japanese : {false, true}) {
    // Reachable under either layout counts, so a code only the Japanese layout gives still passes.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) reachable.insert(kitKeyCodeFromScancode(sc, japanese));
  }
  for (int k : named) EXPECT_TRUE(reachable.count(k)) << "kit key code " << k;
}

TEST(InputKeyboard, InjectedStateIsReadUntilCleared) {
  std::array<uint8_t, 256> in{};
  in[kitKeyUp] = 1;
  in[kitKeyNumpadEnter] = 7;  // any non-zero reads as down
  kitInjectKeyboardState(in.data());
  std::array<uint8_t, 256> out{};
  // Filled with 9 first, so a 0 read back proves the call wrote that entry.
  out.fill(9);
  ASSERT_EQ(kitGetKeyboardState(out.data()), 0);
  EXPECT_EQ(out[kitKeyUp], 1);
  // The injected 7 reads back as 1, so callers see 0 or 1 only.
  EXPECT_EQ(out[kitKeyNumpadEnter], 1);
  EXPECT_EQ(out[kitKeyDown], 0);
  // After clearing, the injected keys are no longer reported.
  kitClearInjectedInput();
  ASSERT_EQ(kitGetKeyboardState(out.data()), 0);
  EXPECT_EQ(out[kitKeyUp], 0);
  // A null buffer is refused with -1 rather than written.
  EXPECT_EQ(kitGetKeyboardState(nullptr), -1);
}

// Moves the injected keyboard along a script, one step per wait.
class ScriptedKeyboardClock : public KitManualClock {
 public:
  // Each sleep advances one step. At step 1 Z is still held, at step 2 it is released, and from
  // step 3 it is down again.
  void sleepUs(int64_t us) override {
    KitManualClock::sleepUs(us);
    ++sleeps;
    std::array<uint8_t, 256> keys{};
    if (sleeps == 1) keys[kitKeyZ] = 1;  // still held from before the call
    if (sleeps >= 3) keys[kitKeyZ] = 1;  // let go at step 2, pressed anew
    kitInjectKeyboardState(keys.data());
  }
  int sleeps = 0;
};

TEST(InputKeyboard, WaitKeyIgnoresKeysHeldAtTheCallUntilPressedAgain) {
  std::array<uint8_t, 256> keys{};
  keys[kitKeyZ] = 1;
  kitInjectKeyboardState(keys.data());
  kitInjectMouse(0, 0, 0);
  ScriptedKeyboardClock clock;
  {
    // Installs the clock only for this block, so the wait's sleeps run the script and take no real
    // time.
    KitScopedClock scoped(clock);
    EXPECT_EQ(kitWaitKey(), kitKeyZ);
    // The wait ignores Z while it is still held from before the call and returns only after its
    // release and new press, on the third sleep.
    EXPECT_EQ(clock.sleeps, 3);
  }
  kitClearInjectedInput();
}

TEST(InputKeyboard, WaitKeyCanBeReplaced) {
  // The handler's result is returned in place of any key read.
  kitSetWaitKeyHandler([] { return 42; });
  EXPECT_EQ(kitWaitKey(), 42);
  // Clearing the handler restores the normal wait for later tests.
  kitSetWaitKeyHandler(nullptr);
}

}  // namespace
