/*
 * Turns numbered system variables and system strings into reads and writes of the state behind
 * them. Number reads and writes use the SystemState linked to the store, which may be a save
 * snapshot; a read with no link gives 0, and a write falls back to the live systemState. Some
 * numbers always reach the live systemState, screenState, the input state, the window kit or the
 * clock. Some side effects, such as master volume, scroll layers, the font cache and the hero's
 * attached graphic, run only when the target is the live state. Unknown numbers read as -1 and are
 * ignored when written.
 */
#include "state/system_variables.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "core/game_ini_settings.h"
#include "core/globals.h"
#include "core/random.h"
#include "core/screen_geometry.h"
#include "core/text_helpers.h"
#include "data/game_basic_data.h"
#include "platform/clock.h"
#include "platform/draw_state.h"
#include "platform/input_devices.h"
#include "platform/window.h"
#include "state/game_state_links.h"
#include "state/input_state.h"
#include "state/key_config.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "state/variable_store.h"

// Written through variable 120, clamped to 0..2, and read back there.
int32_t titleReturnCause = 0;

namespace {

// The value that variable 115 reports.
constexpr int32_t kPlayerVersion = 314;

// Keeps the low 16 bits as a signed value: 70000 becomes 4464 and 40000 becomes -25536.
int16_t low16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

// A tile size or screen scale that is not positive counts as one, so the divisions below never
// divide by zero.
int32_t tileSizeOrOne() { return tileSize > 0 ? tileSize : 1; }
int32_t screenScaleOrOne() { return screenScale > 0 ? screenScale : 1; }

// The player's own clock: the game's UTC switch and offset do not move it.
int32_t daylightSavingInForce() {
  const std::time_t t = std::time(nullptr);
  std::tm parts{};
  localtime_r(&t, &parts);
  // A negative tm_isdst, meaning not known, also gives 0.
  return parts.tm_isdst > 0 ? 1 : 0;
}

int32_t clockField(int32_t n) {
  // The game's offset in seconds (variable 83) shifts the instant before it is split, and variable
  // 75 set to 1 splits it as UTC rather than local time.
  std::time_t t = std::time(nullptr) + screenState.systemValue83;
  std::tm parts{};
  if (screenState.systemValue75 == 1)
    gmtime_r(&t, &parts);
  else
    localtime_r(&t, &parts);
  // tm_year counts from 1900 and tm_mon from 0, so both are shifted; 82 and any other number give
  // the seconds.
  switch (n) {
    case 77: return parts.tm_year + 1900;
    case 78: return parts.tm_mon + 1;
    case 79: return parts.tm_mday;
    case 80: return parts.tm_hour;
    case 81: return parts.tm_min;
    default: return parts.tm_sec;
  }
}

int32_t screenSizeClass() {
  // The logical size is compared: a 1280x960 screen at scale 2 is 640x480 and gives 1; any size
  // but the three listed gives -1.
  const int32_t w = screenWidth / screenScaleOrOne(), h = screenHeight / screenScaleOrOne();
  if (w == 320 && h == 240) return 0;
  if (w == 640 && h == 480) return 1;
  if (w == 800 && h == 600) return 2;
  return -1;
}

// The target keeps the raw value, while the live state, the settings and the draw rate take it
// clamped: 5 leaves 5 in a snapshot but runs the game at level 2 with factor 0.25. When the target
// is the live state, the clamped level overwrites the raw one.
void writeFrameSkip(SystemState& state, int32_t value) {
  state.frameSkipLevel = value;
  const int32_t level = std::clamp(value, 0, 2);
  systemState.frameSkipLevel = level;
  gameIniSettings.frameSkip = level;
  systemState.drawRateFactor = drawRateOfFrameSkip(level);
}

void writeKeyboardSlot(SystemState& state, int32_t slot, int32_t value) {
  setKeyConfig(value, slot, true, &state);
}

// The stored flag is 0 or 1. The kit applies the live state's flag only when the raw mouse Y is
// not negative and the window is active; otherwise the cursor is shown.
void writeMouseCursor(SystemState& state, int32_t value) {
  state.mouseCursorVisible = value != 0 ? 1 : 0;
  if (inputState.rawMouseY >= 0 && kitIsWindowActive() != 0)
    kitShowMouseCursor(systemState.mouseCursorVisible);
  else
    kitShowMouseCursor(1);
}

// Gives 2 when the settings' window-mode flag is 0, otherwise 1 for a maximised window and 0 for
// any other.
int32_t windowMode() {
  if (gameIniSettings.windowModeFlag == 0) return 2;
  return kitIsWindowMaximised() != 0 ? 1 : 0;
}

void writeWindowMode(int32_t value) {
  // The mode before the change decides the reload: leaving mode 2 reloads all graphics, and
  // choosing mode 2 always does.
  const int32_t before = windowMode();
  switch (value) {
    case 0: {
      double scale = kitGetWindowScale();
      // The current window scale is kept only when already in mode 0 and above 0.01; otherwise the
      // window returns to scale 1.
      if (scale <= 0.01 || before != 0) scale = 1.0;
      gameIniSettings.windowModeFlag = 1;
      kitSetWindowMode(1);
      kitSetDrawTarget(-2);
      kitRestoreWindow();
      kitShowMouseCursor(systemState.mouseCursorVisible);
      if (before == 2) runLink(gameStateLinks.reloadAllGraphics);
      for (int i = 0; i < 2; ++i) {
        kitSetWindowStyle(7);
        kitSetWindowScale(scale, -1.0);
      }
      break;
    }
    case 1:
      gameIniSettings.windowModeFlag = 1;
      kitSetWindowMode(1);
      kitSetDrawTarget(-2);
      kitSetWindowStyle(2);
      kitMaximiseWindow();
      kitShowMouseCursor(systemState.mouseCursorVisible);
      if (before == 2) runLink(gameStateLinks.reloadAllGraphics);
      break;
    case 2:
      gameIniSettings.windowModeFlag = 0;
      kitSetWindowMode(0);
      kitSetDrawTarget(-2);
      runLink(gameStateLinks.reloadAllGraphics);
      kitShowMouseCursor(systemState.mouseCursorVisible);
      break;
    // Values other than 0, 1 and 2 change nothing.
    default: break;
  }
}

// A window larger than the usable desktop could not be seen whole: the size
// is capped by it (when the kit knows it) on both axes, and a desktop too
// small for the game still gets a window.
void writeWindowSize(int32_t value) {
  // A value below 25 percent counts as 25. For example, a 640x480 game on a 1920x1040 usable
  // desktop allows at most 300 across and 216 down, so 400 becomes 216.
  int32_t percent = std::max(value, 25);
  int desktopWidth = 0, desktopHeight = 0;
  if (kitGetUsableDesktopSize(&desktopWidth, &desktopHeight) == 0 && screenWidth > 0 && screenHeight > 0) {
    const int64_t widest = int64_t{desktopWidth} * 100 / screenWidth;
    const int64_t tallest = int64_t{desktopHeight} * 100 / screenHeight;
    percent = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>({percent, widest, tallest})));
  }
  kitRestoreWindow();
  kitSetWindowStyle(7);
  kitSetWindowScale(percent / 100.0 + 0.01, -1.0);
  kitSetWindowStyle(7);
  kitSetWindowScale(percent / 100.0, -1.0);
}

// The sound manager glides what plays to the new volume; the master
// volume acts on it only for the live state, a snapshot just keeps it.
void writeSoundVolume(SystemState& state, int32_t n, int32_t value) {
  // Variables 95 and 97 always act on the live state's played volume and screenState's sound
  // values, whatever the target. Variables 100 and 101 store the master volume in the target,
  // floored at 0, while the link gets the value unchanged.
  switch (n) {
    case 95:
      runLink(gameStateLinks.setPlayingVolume, 0, value);
      systemState.bgmVolumePlayed = value;
      screenState.soundValues[0] = value;
      break;
    case 97:
      runLink(gameStateLinks.setPlayingVolume, 1, value);
      systemState.bgsVolumePlayed = value;
      screenState.soundValues[1] = value;
      break;
    case 100:
      if (&state == &systemState) runLink(gameStateLinks.setMasterVolume, 0, value);
      state.bgmVolume = std::max(0, value);
      break;
    case 101:
      if (&state == &systemState) runLink(gameStateLinks.setMasterVolume, 1, value);
      state.bgsVolume = std::max(0, value);
      break;
    default: break;
  }
}

std::string unescapeGraphicName(std::string text) {
  const std::string escaped("\x01\x02\x01", 3);
  // A "/" put for a block joins no bytes into another block, so one pass
  // takes every block, and one pass cuts each run of "/" as halving it
  // until none is doubled would.
  return withRunsCollapsed(replaceAll(text, escaped, "/"), '/');
}

}  // namespace

// Reads from the store's linked state. Numbers 21, 22, 23, 30, 95 and 97 read live values whatever
// the link, and numbers with no case give -1.
int32_t readSystemVariable(VariableStore& store, int32_t n) {
  if (store.linkedSystemState == nullptr) return 0;
  SystemState& s = *store.linkedSystemState;
  switch (n) {
    case 0: return s.systemValue0;
    case 1: return s.systemValue1;
    case 2: return s.systemValue2;
    case 3: return s.systemValue3;
    case 4: return s.systemValue4;
    case 5: return s.systemValue5;
    case 6: return s.systemValue6;
    case 7: return s.systemValue7;
    case 8: return s.defaultFontSize;
    case 9: return s.systemValue9;
    case 10: return s.systemValue10;
    case 11: return s.systemValue11;
    case 12: return screenState.systemValue12;
    case 13: return mainInterpreterRunning() ? 1 : 0;
    // The byte is read as signed, so a stored 255 reads as -1.
    case 14: return static_cast<int8_t>(s.systemValue14);
    case 15: return s.keyRepeatDelay;
    case 16: return s.keyRepeatInterval;
    case 17: return s.systemValue17;
    case 18: return s.systemValue18;
    case 19: return s.systemValue19;
    case 20: return screenState.systemValue20;
    case 21: return systemState.systemValue21;
    case 22: return systemState.systemValue22;
    case 23: return systemState.systemValue23;
    case 24: return s.heldSaveData;
    case 25: return s.lastSaveSlot;
    case 26: return s.systemValue26;
    case 27: return s.systemValue27;
    case 28: return s.frameCounter;
    case 29: return s.playTimeSeconds;
    case 30: {
      // Milliseconds since the current play second began, capped at 1999.
      const int32_t elapsed = kitMsBetween(kitGetMs(), screenState.playSecondStart);
      return std::min(1999, elapsed);
    }
    case 31: return s.framesPerSecond;
    case 32: return s.systemValue32;
    case 33: return s.frameSkipLevel;
    case 35: return heroMoving() ? 1 : 0;
    case 36: return s.heroAttachedGraphic;
    case 37: return s.systemValue37;
    case 39: return s.stringInputState;
    case 40: return s.systemValue40;
    case 41: return s.systemValue41;
    case 42: return s.systemValue42;
    case 43: case 44: case 45: case 46: case 47: case 48:
      // Before the download is joined in, no transfer has run.
      if (gameStateLinks.downloadValue) return gameStateLinks.downloadValue(n - 43);
      // With no download link, 48 reads -1 and 43..47 read 0.
      return n == 48 ? -1 : 0;
    case 49: return s.systemValue49;
    case 50: return s.systemValue50;
    case 51: return screenState.systemValue51;
    case 52: return s.keyConfig.keyboardDecide;
    case 53: return s.keyConfig.keyboardCancel;
    case 54: return s.keyConfig.keyboardSub;
    // Pad slots go through getKeyConfig, while keyboard slots read the fields directly.
    case 55: return getKeyConfig(0, false, &s);
    case 56: return getKeyConfig(1, false, &s);
    case 57: return getKeyConfig(2, false, &s);
    case 59: return s.systemValue59;
    case 60: return s.systemValue60;
    case 61: return s.fogItem;
    case 62: return s.fogScrollX;
    case 63: return s.fogScrollY;
    case 64: return s.fogBlend;
    case 65: return s.fogOpacity;
    case 66: return s.panoramaItem;
    case 67: return s.panoramaScrollX;
    case 68: return s.panoramaScrollY;
    case 69: return screenState.cursorClipAllowed;
    case 70: return screenState.cursorClipOn;
    case 71: return inputState.mouseX;
    case 72: return inputState.mouseY;
    case 73: return s.systemValue73;
    case 74: return s.mouseCursorVisible != 0 ? 1 : 0;
    case 75: return screenState.systemValue75;
    case 76: return daylightSavingInForce();
    case 77: case 78: case 79: case 80: case 81: case 82: return clockField(n);
    case 83: return screenState.systemValue83;
    case 84: return screenSizeClass();
    // Gives 0 under hardware rendering and 1 otherwise.
    case 85: return kitIsHardwareRendering() != 0 ? 0 : 1;
    case 87: case 88: case 89: case 90: case 91: {
      const auto i = static_cast<size_t>(n - 87);
      // A follower index past the end of the list reads -1.
      return i < s.followerAttachedGraphics.size() ? s.followerAttachedGraphics[i] : -1;
    }
    case 95: return systemState.bgmVolumePlayed;
    case 96: return playingFrequency(0);
    case 97: return systemState.bgsVolumePlayed;
    case 98: return playingFrequency(1);
    case 100: return s.bgmVolume;
    case 101: return s.bgsVolume;
    case 102: return s.seVolume;
    case 104: case 105: return 0;  // no map view yet
    case 108: return screenState.frameCommandSteps;
    case 110: return static_cast<int32_t>(nextRandom(1));
    case 111: return kitIsWindowActive();
    case 112: return testPlay;
    case 113: case 114: case 143: return 0;
    case 115: return kPlayerVersion;
    case 116: return screenWidth / screenScaleOrOne();
    case 117: return screenHeight / screenScaleOrOne();
    // Gives 0 while the basic data holds no byte settings.
    case 118: return gameBasicData.byteSettings.empty() ? 0 : gameBasicData.tileSizeSetting();
    case 119: return screenScale;
    case 120: return titleReturnCause;
    case 121: return s.tileGraphicsMode;
    case 122: return s.systemValue122;
    case 123: return s.systemValue123;
    case 125: return s.systemValue125;
    case 127: return s.systemValue127;
    case 129: return s.systemValue129;
    case 130: return s.systemValue130;
    case 131: return s.systemValue131;
    case 132: return s.systemValue132;
    case 134: return s.usePadHat != 0 ? 1 : 0;
    case 135: return s.usePadStick != 0 ? 1 : 0;
    // 0.001 is added before truncating, so a scale whose double lies just under its percent, such
    // as 0.29 (28.99... after times 100), still reads 29.
    case 137: return static_cast<int32_t>((kitGetWindowScale() + 0.001) * 100);
    case 138: return windowMode();
    default: return -1;
  }
}

void writeSystemVariable(VariableStore& store, int32_t n, int32_t value) {
  // Unlike reading, a store with no linked state writes into the live systemState.
  SystemState& s = store.linkedSystemState != nullptr ? *store.linkedSystemState : systemState;
  switch (n) {
    case 0: s.systemValue0 = value; break;
    // -1 restores a default from the tile size: with 32-pixel tiles, 1 becomes 16, 2 becomes 304
    // (32 x 9.5) and 3 becomes 320. For 4, -1 becomes 170 over the screen scale, which is 85 at
    // scale 2.
    case 1: s.systemValue1 = value == -1 ? tileSizeOrOne() / 2 : value; break;
    case 2: s.systemValue2 = value == -1 ? static_cast<int32_t>(tileSizeOrOne() * 9.5) : value; break;
    case 3: s.systemValue3 = value == -1 ? tileSizeOrOne() * 10 : value; break;
    case 4: s.systemValue4 = value == -1 ? 170 / screenScaleOrOne() : value; break;
    case 5: s.systemValue5 = low16(value); break;
    case 6: s.systemValue6 = low16(value); break;
    case 7: s.systemValue7 = value; break;
    case 8: s.defaultFontSize = value; break;
    case 9: s.systemValue9 = value; break;
    case 10: s.systemValue10 = value; break;
    case 11: s.systemValue11 = value; break;
    case 14: s.systemValue14 = static_cast<uint8_t>(value); break;
    // Repeat delay and interval are kept at 1 or more, so 0 or a negative value becomes 1.
    case 15: s.keyRepeatDelay = std::max(1, value); break;
    case 16: s.keyRepeatInterval = std::max(1, value); break;
    case 17: s.systemValue17 = value; break;
    case 18: s.systemValue18 = value; break;
    case 19: s.systemValue19 = value; break;
    case 21: systemState.systemValue21 = value; break;
    case 22: systemState.systemValue22 = std::clamp(value, 0, 3); break;
    case 23: systemState.systemValue23 = std::max(0, value); break;
    case 25: s.lastSaveSlot = value; break;
    // 26 and 27 are written only when the game data version is 230 or higher; otherwise the write
    // is dropped.
    case 26: if (gameDataVersion() >= 230) s.systemValue26 = value; break;
    case 27: if (gameDataVersion() >= 230) s.systemValue27 = value; break;
    case 28: s.frameCounter = value; break;
    case 29: s.playTimeSeconds = value; break;
    case 30: systemState.playTimeMilliseconds = value; break;
    case 33: writeFrameSkip(s, value); break;
    case 36:
      s.heroAttachedGraphic = low16(value);
      // Only the low byte reaches the live hero: 0x1FF is stored as 511 but passed on as 255.
      if (&s == &systemState) runLink(gameStateLinks.setHeroAttachedGraphic, static_cast<uint8_t>(value & 0xFF));
      break;
    case 37: s.systemValue37 = low16(value); break;
    case 40: s.systemValue40 = low16(value); break;
    case 41: s.systemValue41 = low16(value); break;
    case 42: s.systemValue42 = std::clamp(value, 0, 3); break;
    // Only -1 aborts; other values are ignored.
    case 48: if (value == -1) runLink(gameStateLinks.abortDownload); break;
    case 52: writeKeyboardSlot(s, 0, value); break;
    case 53: writeKeyboardSlot(s, 1, value); break;
    case 54: writeKeyboardSlot(s, 2, value); break;
    case 55: setKeyConfig(value, 0, false, &s); break;
    case 56: setKeyConfig(value, 1, false, &s); break;
    case 57: setKeyConfig(value, 2, false, &s); break;
    case 59: s.systemValue59 = value; break;
    case 60: s.systemValue60 = value; break;
    case 61:
      s.fogItem = value;
      // applyScrollLayerNumber runs with true for fog (61) and false for panorama (66), and only
      // for the live state.
      if (&s == &systemState) runLink(gameStateLinks.applyScrollLayerNumber, true);
      break;
    case 62: s.fogScrollX = value; break;
    case 63: s.fogScrollY = value; break;
    case 64: s.fogBlend = value; break;
    case 65: s.fogOpacity = value; break;
    case 66:
      s.panoramaItem = value;
      if (&s == &systemState) runLink(gameStateLinks.applyScrollLayerNumber, false);
      break;
    case 67: s.panoramaScrollX = value; break;
    case 68: s.panoramaScrollY = value; break;
    case 71:
    case 72: {
      const int32_t x = n == 71 ? value : inputState.mouseX;
      const int32_t y = n == 72 ? value : inputState.mouseY;
      // The axis not written keeps the current mouse position. The kit gets both axes scaled by
      // the screen scale, while inputState stores the logical value as both the current and the
      // last position.
      kitSetMousePosition(x * screenScaleOrOne(), y * screenScaleOrOne());
      if (n == 71) inputState.mouseX = inputState.lastMouseX = value;
      else inputState.mouseY = inputState.lastMouseY = value;
      break;
    }
    case 73: s.systemValue73 = value; break;
    case 74: writeMouseCursor(s, value); break;
    // Clock settings: UTC switch and an offset in seconds.
    case 75: screenState.systemValue75 = value; break;
    case 83: screenState.systemValue83 = value; break;
    case 87: case 88: case 89: case 90: case 91: {
      const auto i = static_cast<size_t>(n - 87);
      // Writing past the end grows the list with -1 entries: writing 91 to a three-entry list adds
      // entries 3 and 4, and entry 3 holds -1.
      if (s.followerAttachedGraphics.size() <= i) s.followerAttachedGraphics.resize(i + 1, -1);
      s.followerAttachedGraphics[i] = value;
      break;
    }
    case 95: case 97: case 100: case 101: writeSoundVolume(s, n, value); break;
    case 96: runLink(gameStateLinks.setPlayingFrequency, 0, value); break;
    case 98: runLink(gameStateLinks.setPlayingFrequency, 1, value); break;
    case 102: s.seVolume = value; break;
    case 110: nextRandom(2, static_cast<uint32_t>(value)); break;
    case 120: titleReturnCause = std::clamp(value, 0, 2); break;
    case 122: s.systemValue122 = std::clamp(value, 0, 1); break;
    case 123: s.systemValue123 = std::clamp(value, 0, 1); break;
    case 125: {
      // The thickness is part of every cached font: a new one needs new fonts.
      const int32_t thickness = std::clamp(value, 1, 10);
      const bool changed = thickness != s.systemValue125;
      s.systemValue125 = thickness;
      if (changed && &s == &systemState) runLink(gameStateLinks.clearFontCache);
      break;
    }
    case 127: s.systemValue127 = std::clamp(value, 0, 1); break;
    case 129: s.systemValue129 = std::clamp(value, 0, 10000); break;
    case 130: s.systemValue130 = std::clamp(value, 0, 10000); break;
    case 131: s.systemValue131 = std::clamp(value, -99999, 99999); break;
    case 132: s.systemValue132 = std::clamp(value, -99999, 99999); break;
    // Any value of 1 or more turns the pad hat or stick on; 0 or below turns it off.
    case 134: s.usePadHat = std::clamp(value, 0, 1) == 1 ? 1 : 0; break;
    case 135: s.usePadStick = std::clamp(value, 0, 1) == 1 ? 1 : 0; break;
    case 137: writeWindowSize(value); break;
    case 138: writeWindowMode(value); break;
    default: break;
  }
}

// Returns the text behind a system string number; numbers without a case and outside 40..49 return
// empty text.
std::string readSystemString(int32_t n) {
  switch (n) {
    // Numbers 1..3 describe the keyboard slots and 4..6 the pad slots.
    case 1: case 2: case 3: return describeKeyConfig(n - 1, true);
    case 4: case 5: case 6: return describeKeyConfig(n - 4, false);
    case 10: case 11: case 12: case 13: case 14: case 15: {
      std::string name;
      // Numbers 10..15 pass index 0..5 to readCharacterGraphic.
      readCharacterGraphic({true, n - 10}, name);
      return name;
    }
    case 20: return gameIniSettings.proxyPort;
    case 21: return gameIniSettings.proxy;
    case 25: return screenState.systemText3;
    case 26: return systemState.systemText1;
    case 27: return systemState.systemText2;
    case 30: return systemState.panoramaFile;
    case 31: return systemState.fogFile;
    case 33: return systemState.bgmFile;
    case 34: return systemState.bgsFile;
    case 52: return dataFolderName;
    case 54: return screenState.lastErrorText;
    case 55: return runningCallChain();
    default:
      // Numbers 40..49 give the choice option texts at index 0..9.
      if (n >= 40 && n <= 49) return screenState.choiceOptionTexts[static_cast<size_t>(n - 40)];
      return {};
  }
}

// Stores the text for the writable numbers and ignores the rest; the result is always empty text.
std::string writeSystemString(int32_t n, const std::string& text) {
  switch (n) {
    case 10: case 11: case 12: case 13: case 14: case 15:
      // The name goes through unescapeGraphicName first, so the stored name holds "/" separators
      // with runs of them collapsed.
      writeCharacterGraphic({true, n - 10}, unescapeGraphicName(text));
      break;
    case 20: gameIniSettings.proxyPort = text; break;
    case 21: gameIniSettings.proxy = text; break;
    case 26: systemState.systemText1 = text; break;
    case 27: systemState.systemText2 = text; break;
    case 30:
      systemState.panoramaFile = text;
      // Setting the panorama or fog file also raises that layer's changed flag in screenState.
      screenState.panoramaChanged = 1;
      break;
    case 31:
      systemState.fogFile = text;
      screenState.fogChanged = 1;
      break;
    default: break;
  }
  return {};
}
