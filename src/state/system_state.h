#pragma once
// The game-wide state that a save file keeps: the values behind most system
// variables, the screen tone, flash and filters, the current BGM and BGS, the
// key configuration, panorama and fog, font slots and many window and
// drawing options. The live object is the global `systemState`; every save
// snapshot holds a copy.
//
// Copies carry kit handles as plain numbers; only the live object owns the
// two capture images (SoftImageHandle), so destroying a copy never takes
// them away from the running game.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "state/key_config.h"
#include "state/soft_image_handle.h"

// One stage of the screen filters: the HSB values and blur level in force,
// their values when the running change began, and the two countdowns.
struct FilterStage {
  int32_t hue = 0;
  int32_t saturation = 0;
  int32_t brightness = 0;
  int32_t hueStart = 0;
  int32_t saturationStart = 0;
  int32_t brightnessStart = 0;
  int32_t blur = 0;
  int32_t blurStart = 0;
  int32_t hsbFramesLeft = 0;
  int32_t hsbFrames = 0;
  int32_t blurFramesLeft = 0;
  int32_t blurFrames = 0;

  bool operator==(const FilterStage&) const = default;
};

struct SystemState {
  float drawRateFactor = 1.0f;  // step of the frame loop's draw accumulator
  uint8_t savedFlag1 = 0;
  uint8_t savedFlag2 = 0;
  int32_t playTimeSeconds = 0;
  int32_t savedValue1 = 0;
  int32_t playTimeMilliseconds = 0;
  int32_t bgmItem = -1;  // System Database type 1 entry
  int32_t bgsItem = -1;  // System Database type 2 entry
  int32_t framesPerSecond = 0;
  int32_t systemValue32 = 0;
  int32_t systemValue0 = 0;
  int32_t systemValue1 = -1;
  int32_t systemValue2 = -1;
  int32_t systemValue3 = -1;
  int32_t systemValue4 = -1;
  int32_t systemValue17 = -1;
  int32_t systemValue18 = -1;
  int32_t systemValue19 = -1;
  int32_t systemValue7 = 0;
  // Screen tone, -255..255 per channel; a change runs while
  // toneFramesLeft >= 0.
  int16_t toneRed = 0;
  int16_t toneGreen = 0;
  int16_t toneBlue = 0;
  int16_t toneTargetRed = 0;
  int16_t toneTargetGreen = 0;
  int16_t toneTargetBlue = 0;
  int16_t toneStartRed = 0;
  int16_t toneStartGreen = 0;
  int16_t toneStartBlue = 0;
  int16_t toneFramesLeft = -1;
  int16_t toneFrames = -1;
  int16_t flashRed = 0;
  int16_t flashGreen = 0;
  int16_t flashBlue = 0;
  int16_t flashFramesLeft = -1;
  int16_t flashFrames = -1;
  int32_t heldSaveData = 0;  // 1 in a snapshot written to or read from a file
  int32_t frameSkipLevel = 0;
  int32_t defaultFontSize = 12;
  int32_t panoramaItem = -1;
  int32_t panoramaScrollX = 0;
  int32_t panoramaScrollY = 0;
  int32_t fogItem = -1;
  int32_t fogScrollX = 0;
  int32_t fogScrollY = 0;
  int32_t fogBlend = 0;
  int32_t fogOpacity = 255;
  int16_t heroAttachedGraphic = 0;
  int32_t keyRepeatDelay = 16;    // ticks of 1/60 s before a held key repeats
  int32_t keyRepeatInterval = 5;  // ticks of 1/60 s between repeats
  int32_t lastSaveSlot = -1;
  uint8_t moveDuringEvents = 0;
  int16_t systemValue5 = 0;
  int16_t systemValue6 = 0;
  uint8_t mapVisible = 1;
  int16_t systemValue37 = 2;
  int32_t stringInputState = 0;
  int16_t systemValue40 = 0;
  int16_t systemValue41 = 0;
  int32_t systemValue9 = 120;
  int32_t systemValue11 = 1000000;
  int32_t systemValue10 = 1;
  uint8_t systemValue14 = 1;
  int32_t scrollSetting = 0;
  int32_t systemValue21 = 0;
  int32_t systemValue73 = 0;
  int32_t transitionRule = -1;  // System Database type 11 entry
  int32_t transitionValue = 20;
  uint8_t transitionFlag = 0;
  std::vector<std::string> followerGraphics;
  std::vector<int32_t> followerAttachedGraphics = std::vector<int32_t>(5, -1);
  int32_t systemValue22 = 0;
  int32_t panoramaOption = 0;
  int32_t fogOption = 0;
  int32_t systemValue59 = 0;
  int32_t systemValue60 = 0;
  KeyConfig keyConfig;  // keyboard and pad slots of decide, cancel and sub
  int32_t frameCounter = 0;
  std::string systemText1;
  std::string systemText2;
  int32_t bgmVolume = 100;
  int32_t bgsVolume = 100;
  int32_t seVolume = 100;
  std::string bgmFile;
  std::string bgsFile;
  int32_t bgmVolumePlayed = 0;
  int32_t bgmTempoPlayed = 0;
  int32_t bgmBalancePlayed = 0;
  int32_t bgsVolumePlayed = 0;
  int32_t bgsTempoPlayed = 0;
  int32_t bgsBalancePlayed = 0;
  std::string panoramaFile;
  std::string fogFile;
  uint8_t mouseCursorVisible = 1;  // cursor shown over the game screen
  uint8_t followerFlag = 1;
  std::string savedText1;
  std::string savedText2;
  std::string savedText3;
  int32_t systemValue49 = 0;
  int32_t systemValue42 = 1;
  int32_t systemValue50 = 0;
  int32_t systemValue23 = 5;
  int32_t tileGraphicsMode = 0;
  std::vector<std::string> tilesetGraphicNames;
  std::array<std::vector<int32_t>, 3> tilesetGraphicLists;
  int32_t systemValue123 = 0;
  int32_t systemValue122 = 0;
  int32_t systemValue125 = 5;
  int32_t systemValue127 = 0;
  int32_t systemValue129 = 100;
  int32_t systemValue130 = 100;
  int32_t systemValue131 = 0;
  int32_t systemValue132 = 0;
  uint8_t usePadHat = 1;
  uint8_t usePadStick = 1;
  std::array<std::vector<int32_t>, 2> tilesetExtraLists;
  int32_t mapDrawOption = 0;
  int32_t filterGraph = -1;  // screen-sized graph the filters work on
  int32_t filtersOn = 0;
  int32_t hueMode1 = 0;  // 0 relative hue, 1 absolute hue
  int32_t hueMode2 = 0;
  FilterStage filterStage1;  // the map picture
  FilterStage filterStage2;  // the whole screen
  SoftImageHandle mapCaptureImage;
  SoftImageHandle screenCaptureImage;
  int32_t mapCapture = -1;     // graph of "<MAP_SCREENSHOT>"
  int32_t screenCapture = -1;  // graph of "<SCREENSHOT>"
  int32_t mapCaptureRequested = 0;
  int32_t screenCaptureRequested = 0;
  int32_t screenCapturedThisFrame = 0;
  int32_t mapCapturedThisFrame = 0;
  int32_t drawEffectOption = 0;  // the map mask mode: 1 tiles drawn through the mask screen, 0 or -1 not
  int32_t systemValue26 = -999;
  int32_t systemValue27 = -999;
  std::string savedText4;
  std::vector<std::string> fontSlotNames = std::vector<std::string>(5);
  std::string defaultFontName;
  std::vector<int32_t> fontSlotStates = std::vector<int32_t>(5, 0);
  int32_t languageOverride = -1;  // -1 keeps currentLanguage

  SystemState();

  // The defaults that depend on the screen, the tile size and the settings.
  void applySystemDefaults();

  // Screen effects (screen_effects.cpp, screen_filters.cpp, screen_capture.cpp).
  // additive: the pass that adds the positive tone over the screen; neutral:
  // only resets the draw brightness; otherwise the pass that darkens through
  // the draw brightness, which is also stored in `out` (red, green, blue).
  void applyScreenTone(uint8_t additive, uint8_t neutral, int32_t* out = nullptr);
  void updateScreenEffects();
  void createScreenBuffer();
  void applyScreenFilters(int32_t stage);
  // kind 1 map, 2 screen; 1 when a new capture was taken.
  int32_t captureScreen(int32_t kind);
};

extern SystemState systemState;

// Save section of the system state, on the global saveBuffer.
bool writeSystemState(const SystemState& state);
// False when the buffer ends early (overrun set); fields not read keep
// their values.
bool readSystemState(SystemState& state);

// Draw-rate factor of a frame-skip level clamped to 0..2: 1.0, 0.5, 0.25.
float drawRateOfFrameSkip(int32_t level);
