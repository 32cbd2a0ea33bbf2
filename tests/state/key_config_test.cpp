/*
 * These tests cover setKeyConfig, getKeyConfig, describeKeyConfig, getKeyName, findPressedKey and
 * findPressedPadButton on systemState.keyConfig or a state passed in. Keyboard slots store key
 * code plus 100, and pad slots store a button bit mask set from codes 301 to 320. Setting a slot
 * gives its old value to every slot that held the new one. Out-of-range codes and slots change
 * nothing and are reported only in test play. The fixture runs in language 0 and leaves language
 * 1, testPlay 0 and a fresh state behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_report.h"
#include "core/globals.h"
#include "i18n/language.h"
#include "i18n/translate.h"
#include "state/input_state.h"
#include "state/key_config.h"
#include "state/system_state.h"
#include "state_test_support.h"

namespace {

class KeyConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    currentLanguage = 0;  // the names below are written in language 0
    systemState = SystemState();
    inputState.keys.fill(0);
    inputState.prevKeys.fill(0);
    inputState.padButtons = 0;
    reportLines.clear();
    setErrorReportHook(collectReportLine);
  }
  void TearDown() override {
    setErrorReportHook(nullptr);
    testPlay = 0;
    currentLanguage = 1;
    systemState = SystemState();
    inputState.keys.fill(0);
    inputState.prevKeys.fill(0);
    inputState.padButtons = 0;
  }
  static KeyConfig& config() { return systemState.keyConfig; }
};

// expected lists the six slots in the order the loop compares them: keyboard decide, cancel and
// sub, then pad decide, cancel and sub.
struct SetCase {
  const char* name;
  int code, slot;
  bool keyboard;
  KeyConfig expected;
};

// For example, 145 to decide moves decide's old 144 into cancel. 130 is held by no slot, so only
// sub changes. Pad 302 is mask 0x20, held by cancel, so cancel takes sub's 0x40. The table shows
// 318, 319, 316 and 320 storing 0x400, 0x2000, 0x80000 and 0x400000. Keyboard codes outside 100 to
// 355, pad codes outside 301 to 320, and slots other than 0 to 2 leave the defaults.
TEST_F(KeyConfigTest, SettingASlotTradesPlacesWithTheSlotThatHadTheValue) {
  const SetCase cases[] = {
      {"X to decide", 145, 0, true, {145, 144, 146, 0x10, 0x20, 0x40}},
      {"C to decide", 146, 0, true, {146, 145, 144, 0x10, 0x20, 0x40}},
      {"a new key to sub", 130, 2, true, {144, 145, 130, 0x10, 0x20, 0x40}},
      {"its own key", 144, 0, true, {144, 145, 146, 0x10, 0x20, 0x40}},
      {"pad 302 to sub", 302, 2, false, {144, 145, 146, 0x10, 0x40, 0x20}},
      {"pad 318 is button 6", 318, 1, false, {144, 145, 146, 0x10, 0x400, 0x40}},
      {"pad 319 is button 9", 319, 0, false, {144, 145, 146, 0x2000, 0x20, 0x40}},
      {"pad 316", 316, 0, false, {144, 145, 146, 0x80000, 0x20, 0x40}},
      {"pad 320", 320, 2, false, {144, 145, 146, 0x10, 0x20, 0x400000}},
      {"keyboard 99 refused", 99, 0, true, {144, 145, 146, 0x10, 0x20, 0x40}},
      {"keyboard 356 refused", 356, 0, true, {144, 145, 146, 0x10, 0x20, 0x40}},
      {"keyboard 100 and 355 taken", 355, 1, true, {144, 355, 146, 0x10, 0x20, 0x40}},
      {"pad 300 refused", 300, 0, false, {144, 145, 146, 0x10, 0x20, 0x40}},
      {"pad 321 refused", 321, 0, false, {144, 145, 146, 0x10, 0x20, 0x40}},
      {"slot 3", 150, 3, true, {144, 145, 146, 0x10, 0x20, 0x40}},
      {"slot -1", 305, -1, false, {144, 145, 146, 0x10, 0x20, 0x40}},
  };
  for (const SetCase& c : cases) {
    systemState = SystemState();
    setKeyConfig(c.code, c.slot, c.keyboard);
    const KeyConfig& k = config();
    EXPECT_EQ(k.keyboardDecide, c.expected.keyboardDecide) << c.name;
    EXPECT_EQ(k.keyboardCancel, c.expected.keyboardCancel) << c.name;
    EXPECT_EQ(k.keyboardSub, c.expected.keyboardSub) << c.name;
    EXPECT_EQ(k.padDecide, c.expected.padDecide) << c.name;
    EXPECT_EQ(k.padCancel, c.expected.padCancel) << c.name;
    EXPECT_EQ(k.padSub, c.expected.padSub) << c.name;
  }
}

// Every slot holding 150 takes sub's old value, 146, not just the first one found.
TEST_F(KeyConfigTest, DuplicatesBeforeTheCallAllTakeTheTargetsOldValue) {
  config().keyboardDecide = 150;
  config().keyboardCancel = 150;
  setKeyConfig(150, 2, true);
  EXPECT_EQ(config().keyboardDecide, 146);
  EXPECT_EQ(config().keyboardCancel, 146);
  EXPECT_EQ(config().keyboardSub, 150);
}

// Outside test play, bad codes are dropped silently. In test play the line is the language 0 text,
// and in language 1 it is that text run through translateUtf8. The configuration stays at its
// default either way.
TEST_F(KeyConfigTest, OutOfRangeCodesAreReportedOnlyInTestPlay) {
  setKeyConfig(356, 0, true);
  setKeyConfig(321, 0, false);
  EXPECT_TRUE(reportLines.empty());
  testPlay = 1;
  setKeyConfig(99, 0, true);
  setKeyConfig(300, 0, false);
  ASSERT_EQ(reportLines.size(), 2u);
  EXPECT_EQ(reportLines[0], "ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました");
  EXPECT_EQ(reportLines[1], "ERROR:キー設定(パッド)で範囲外(301～308外)の値を与えました");
  currentLanguage = 1;
  setKeyConfig(356, 0, true);
  EXPECT_EQ(reportLines.back(), translateUtf8("ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました"));
  EXPECT_EQ(reportLines.back().rfind("ERROR: ", 0), 0u);  // the English text
  EXPECT_EQ(config().keyboardDecide, 144);
}

// The optional last argument selects the state to read or write. Without it the global systemState
// is used.
TEST_F(KeyConfigTest, AnExplicitStateLeavesTheGlobalOneAlone) {
  SystemState other;
  setKeyConfig(145, 0, true, &other);
  EXPECT_EQ(other.keyConfig.keyboardDecide, 145);
  EXPECT_EQ(getKeyConfig(0, true, &other), 145);
  EXPECT_EQ(config().keyboardDecide, 144);
  EXPECT_EQ(getKeyConfig(0, true), 144);
}

struct ReadCase {
  int32_t padMask;
  int code;
  const char* name;
};

// A single bit from 0x10 to 0x40000 reads as 301 plus its bit index, so 0x2000 reads as 310.
// Higher bits, several bits, 0 and -1 read as 0 with an empty name. Slots outside 0 to 2 also read
// as 0.
TEST_F(KeyConfigTest, PadSlotsReadBackAsCodesAndNames) {
  const ReadCase cases[] = {
      {0x10, 301, "ボタン1"},    {0x400, 307, "ボタン7"},    {0x2000, 310, "ボタン10"},
      {0x40000, 315, "ボタン15"}, {0x80000, 0, ""},          {0x400000, 0, ""},
      {0x30, 0, ""},             {0, 0, ""},                {-1, 0, ""},
  };
  for (const ReadCase& c : cases) {
    config().padCancel = c.padMask;
    EXPECT_EQ(getKeyConfig(1, false), c.code) << std::hex << c.padMask;
    EXPECT_EQ(describeKeyConfig(1, false), c.name) << std::hex << c.padMask;
  }
  EXPECT_EQ(getKeyConfig(3, false), 0);
  EXPECT_EQ(getKeyConfig(-1, true), 0);
  EXPECT_EQ(describeKeyConfig(3, true), "");
}

// Reading does not give back the code that was set: 318, stored as 0x400, reads as 307, and 316,
// stored as 0x80000, reads as nothing.
TEST_F(KeyConfigTest, SettingACodeAndReadingItBack) {
  setKeyConfig(318, 0, false);
  EXPECT_EQ(config().padDecide, 0x400);
  EXPECT_EQ(getKeyConfig(0, false), 307);
  setKeyConfig(316, 0, false);
  EXPECT_EQ(config().padDecide, 0x80000);
  EXPECT_EQ(getKeyConfig(0, false), 0);
  EXPECT_EQ(describeKeyConfig(0, false), "");
}

TEST_F(KeyConfigTest, KeyboardSlotsAreDescribedByTheirKeyName) {
  EXPECT_EQ(describeKeyConfig(0, true), "Z");
  EXPECT_EQ(describeKeyConfig(2, true), "C");
  config().keyboardCancel = 100 + 42;
  EXPECT_EQ(describeKeyConfig(1, true), "左Shift");
  currentLanguage = 1;
  EXPECT_EQ(describeKeyConfig(1, true), "Left Shift");
  EXPECT_EQ(describeKeyConfig(0, false), "Button 1");
  config().keyboardSub = INT32_MIN;
  EXPECT_EQ(describeKeyConfig(2, true), "???");
}

struct NameCase {
  int code;
  const char* japanese;
  const char* english;
};

TEST_F(KeyConfigTest, KeyNames) {
  const NameCase cases[] = {
      {0, "???", "???"},           {1, "ESC", "ESC"},
      {2, "1", "1"},               {10, "9", "9"},
      {11, "0", "0"},              {12, "-", "-"},
      {13, "???", "???"},          {14, "BS", "BS"},
      {16, "Q", "Q"},              {25, "P", "P"},
      {28, "Enter", "Enter"},      {29, "左Ctrl", "Left Ctrl"},
      {30, "A", "A"},              {38, "L", "L"},
      {39, ";", ";"},              {40, "???", "???"},
      {42, "左Shift", "Left Shift"}, {43, "\\", "\\"},
      {44, "Z", "Z"},              {50, "M", "M"},
      {51, ",", ","},              {53, "/", "/"},
      {54, "右Shift", "Right Shift"}, {56, "左Alt", "Left Alt"},
      {57, "SPACE", "SPACE"},      {59, "F1", "F1"},
      {68, "F10", "F10"},          {70, "Scroll", "Scroll"},
      {74, "Num -", "Num -"},      {78, "Num +", "Num +"},
      {82, "Num 0", "Num 0"},      {83, "Num .", "Num ."},
      {84, "???", "???"},          {87, "F11", "F11"},
      {88, "F12", "F12"},          {125, "\\", "\\"},
      {144, "^", "^"},             {145, "@", "@"},
      {146, ":", ":"},             {156, "Num Enter", "Num Enter"},
      {157, "右Ctrl", "Right Ctrl"}, {181, "Num /", "Num /"},
      {184, "右Alt", "Right Alt"},  {197, "Pause", "Pause"},
      {199, "HOME", "HOME"},       {200, "↑", "↑"},
      {203, "←", "←"},             {205, "→", "→"},
      {208, "↓", "↓"},             {209, "PageDown", "PageDown"},
      {211, "DEL", "DEL"},         {250, "???", "???"},
      {255, "???", "???"},         {-1, "???", "???"},
      {256, "???", "???"},
  };
  for (const NameCase& c : cases) {
    currentLanguage = 0;
    EXPECT_EQ(getKeyName(c.code), c.japanese) << c.code;
    currentLanguage = 1;
    EXPECT_EQ(getKeyName(c.code), c.english) << c.code;
  }
}

// Results are key index plus 100, and the lowest index wins. The listed keys are never found by a
// general search. Asking for a code such as 128 returns it only while that key, here Enter, is
// down. A null last pointer is accepted when not remembering.
TEST_F(KeyConfigTest, FindPressedKeySkipsTextKeysAndKeysAbove146) {
  const int neverReported[] = {1, 14, 28, 42, 54, 57, 58, 112, 147, 156, 200, 203, 205, 208, 255};
  for (int key : neverReported) {
    inputState.keys.fill(0);
    inputState.keys[key] = 1;
    int last = 0;
    EXPECT_EQ(findPressedKey(false, false, &last, 0), 0) << key;
    EXPECT_EQ(findPressedKey(true, false, &last, 0), 0) << key;
  }
  inputState.keys.fill(0);
  inputState.keys[146] = 1;
  inputState.keys[30] = 1;
  int last = 0;
  EXPECT_EQ(findPressedKey(false, false, &last, 0), 130);  // the lowest code first
  EXPECT_EQ(findPressedKey(false, false, &last, 128), 0);  // Enter asked for by code
  inputState.keys[28] = 1;
  EXPECT_EQ(findPressedKey(false, false, &last, 128), 128);
  EXPECT_EQ(findPressedKey(false, false, nullptr, 0), 130);
}

// With remember on, last takes the key index, here 30. A key that is also down in prevKeys returns
// 0 and clears last. A newly pressed key is still found while the old one stays down. With filter
// and last at 30, A is passed over for S, and last is cleared.
TEST_F(KeyConfigTest, RememberedKeyIsReportedOnlyInThePollItWentDown) {
  int last = 0;
  inputState.keys[30] = 1;  // A goes down
  EXPECT_EQ(findPressedKey(true, false, &last, 0), 130);
  EXPECT_EQ(last, 30);
  inputState.prevKeys = inputState.keys;  // still down in the next poll
  EXPECT_EQ(findPressedKey(true, false, &last, 0), 0);
  EXPECT_EQ(last, 0);
  inputState.keys[31] = 1;  // S goes down while A stays
  EXPECT_EQ(findPressedKey(true, false, &last, 0), 131);
  // Filter without remember skips the previous poll's keys but keeps no key.
  inputState.prevKeys.fill(0);
  last = 30;
  EXPECT_EQ(findPressedKey(false, true, &last, 0), 131);
  EXPECT_EQ(last, 0);
}

// For pads the result is 301 plus the bit index counted from 0x10, and asking for a code returns
// it only if that bit is down. 318, 300 and 303 give 0 here even though setKeyConfig stores 318 as
// 0x400. With remember on, last holds the code itself, and a held button is reported once.
// Releasing every button clears last, so the next press is reported again.
TEST_F(KeyConfigTest, FindPressedPadButton) {
  int last = 0;
  inputState.padButtons = 0x20 | 0x400;  // buttons 1 and 6
  EXPECT_EQ(findPressedPadButton(false, false, &last, 0), 302);
  EXPECT_EQ(findPressedPadButton(false, false, &last, 307), 307);
  EXPECT_EQ(findPressedPadButton(false, false, &last, 318), 0);  // a repeat code never counts
  EXPECT_EQ(findPressedPadButton(false, false, &last, 300), 0);
  EXPECT_EQ(findPressedPadButton(false, false, &last, 303), 0);
  // Remembered: once per press.
  EXPECT_EQ(findPressedPadButton(true, false, &last, 0), 302);
  EXPECT_EQ(last, 302);
  EXPECT_EQ(findPressedPadButton(true, false, &last, 0), 0);
  EXPECT_EQ(last, 302);
  inputState.padButtons = 0;
  EXPECT_EQ(findPressedPadButton(true, false, &last, 0), 0);
  EXPECT_EQ(last, 0);
  inputState.padButtons = 0x20;
  EXPECT_EQ(findPressedPadButton(true, false, &last, 0), 302);
  // The trigger bits are buttons 10 and 11.
  inputState.padButtons = 0x4000;
  EXPECT_EQ(findPressedPadButton(false, false, &last, 0), 311);
}

}  // namespace
