#pragma once
// The kit's key codes: scan-code numbers of the original platform's
// keyboard interface. Games store them in save files and key settings, so
// the numbers never change; one table turns SDL scancodes into them.

#include <cstdint>

enum KitKeyCode : uint8_t {
  kitKeyNone = 0x00,
  kitKeyEscape = 0x01,
  kitKey1 = 0x02,  // 1..9 follow in order, then 0
  kitKey0 = 0x0B,
  kitKeyMinus = 0x0C,
  kitKeyEquals = 0x0D,
  kitKeyBackspace = 0x0E,
  kitKeyTab = 0x0F,
  kitKeyQ = 0x10,
  kitKeyP = 0x19,
  kitKeyLeftBracket = 0x1A,
  kitKeyRightBracket = 0x1B,
  kitKeyEnter = 0x1C,
  kitKeyLeftCtrl = 0x1D,
  kitKeyA = 0x1E,
  kitKeyL = 0x26,
  kitKeySemicolon = 0x27,
  kitKeyApostrophe = 0x28,
  kitKeyGrave = 0x29,
  kitKeyLeftShift = 0x2A,
  kitKeyBackslash = 0x2B,
  kitKeyZ = 0x2C,
  kitKeyX = 0x2D,
  kitKeyC = 0x2E,
  kitKeyM = 0x32,
  kitKeyComma = 0x33,
  kitKeyPeriod = 0x34,
  kitKeySlash = 0x35,
  kitKeyRightShift = 0x36,
  kitKeyNumpadMultiply = 0x37,
  kitKeyLeftAlt = 0x38,
  kitKeySpace = 0x39,
  kitKeyCapsLock = 0x3A,
  kitKeyF1 = 0x3B,  // F1..F10 follow in order
  kitKeyF10 = 0x44,
  kitKeyNumLock = 0x45,
  kitKeyScrollLock = 0x46,
  kitKeyNumpad7 = 0x47,
  kitKeyNumpad8 = 0x48,
  kitKeyNumpad9 = 0x49,
  kitKeyNumpadMinus = 0x4A,
  kitKeyNumpad4 = 0x4B,
  kitKeyNumpad5 = 0x4C,
  kitKeyNumpad6 = 0x4D,
  kitKeyNumpadPlus = 0x4E,
  kitKeyNumpad1 = 0x4F,
  kitKeyNumpad2 = 0x50,
  kitKeyNumpad3 = 0x51,
  kitKeyNumpad0 = 0x52,
  kitKeyNumpadPeriod = 0x53,
  kitKeyIso102 = 0x56,  // the extra key left of Z on ISO keyboards
  kitKeyF11 = 0x57,
  kitKeyF12 = 0x58,
  kitKeyF13 = 0x64,
  kitKeyF14 = 0x65,
  kitKeyF15 = 0x66,
  kitKeyKana = 0x70,
  kitKeyRo = 0x73,  // the backslash/underscore key of Japanese keyboards
  kitKeyConvert = 0x79,
  kitKeyNoConvert = 0x7B,
  kitKeyYen = 0x7D,
  kitKeyNumpadEquals = 0x8D,
  kitKeyCircumflex = 0x90,  // Japanese layout
  kitKeyAt = 0x91,          // Japanese layout
  kitKeyColon = 0x92,       // Japanese layout
  kitKeyKanji = 0x94,       // Japanese layout: half-width/full-width
  kitKeyNumpadEnter = 0x9C,
  kitKeyRightCtrl = 0x9D,
  kitKeyNumpadComma = 0xB3,
  kitKeyNumpadDivide = 0xB5,
  kitKeyPrintScreen = 0xB7,
  kitKeyRightAlt = 0xB8,
  kitKeyPause = 0xC5,
  kitKeyHome = 0xC7,
  kitKeyUp = 0xC8,
  kitKeyPageUp = 0xC9,
  kitKeyLeft = 0xCB,
  kitKeyRight = 0xCD,
  kitKeyEnd = 0xCF,
  kitKeyDown = 0xD0,
  kitKeyPageDown = 0xD1,
  kitKeyInsert = 0xD2,
  kitKeyDelete = 0xD3,
  kitKeyLeftWindows = 0xDB,
  kitKeyRightWindows = 0xDC,
  kitKeyApps = 0xDD,
};

// The kit's key code of an SDL scancode, 0 for a key the kit has no code
// for. Scancodes name the key's place on the board; `japaneseLayout` picks
// the codes a Japanese keyboard reports for the keys whose printed symbols
// differ there (^ @ [ : ] and half-width/full-width).
int kitKeyCodeFromScancode(int sdlScancode, bool japaneseLayout = false);
