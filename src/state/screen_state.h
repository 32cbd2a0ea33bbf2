#pragma once
// The run-time state of the scene that is never saved: the scene variable,
// the requests passed between the interpreter, the windows and the frame
// body, the screen transition with its graphs, cursor clipping and frame
// timing figures. A fresh object is made at start-up and assigned over the
// global at every title/reset pass.
//
// Kit handles here are plain numbers: neither the destructor nor the
// assignment releases them, because the title/reset pass deletes every
// graph of the kit before it makes new ones.

#include <array>
#include <cstdint>
#include <string>

struct EventInterpreter;
struct ScrollLayer;

// What the font-size rule asks of the operating system.
struct OsVersionInfo {
  uint32_t recordSize = 0;
  uint32_t majorVersion = 0;
  uint32_t minorVersion = 0;
  uint32_t buildNumber = 0;
  uint32_t platformId = 0;
  std::array<char, 128> servicePack{};
};

struct ScreenState {
  int32_t sceneState = 0;  // 1 running, 0 back to the title/reset pass, -1 quit
  // The message request: not empty while a message is asked for or shown.
  std::string messageText;
  std::string messageNextText;
  std::string ruleFileName;
  std::string choiceText;
  int32_t messageWaitMode = -1;
  int32_t messageWaitValue = 99;
  // The choice request: row count, the cancel key's result (-1 not
  // allowed), bit 0 left ends with 98, bit 1 right with 99, bit 2 a forced
  // end with 100.
  int32_t choiceRowCount = 0;
  int32_t choiceCancelIndex = 0;
  int32_t choiceFlags = 0;
  // Branch slot of `choiceInterpreter` that receives the result, -1 none.
  int32_t choiceResultLocation = -1;
  int32_t pendingCommonEvent = -1;
  uint8_t windowOpen = 0;  // a message or choice window is open
  uint8_t transferRequested = 0;
  uint8_t transitionActive = 0;
  int32_t transferMapId = 0;
  int32_t transferX = 0;  // half tiles
  int32_t transferY = 0;
  int32_t transferDirection = 0;
  EventInterpreter* messageInterpreter = nullptr;
  EventInterpreter* choiceInterpreter = nullptr;
  // A choice is shown under the message, which stays until the choice has
  // closed (choiceClosedUnderMessage).
  uint8_t messageWithChoice = 0;
  uint8_t choiceClosedUnderMessage = 0;
  uint8_t drawSuppressed = 0;  // a transition captured the screen: nothing is drawn
  uint8_t transitionFlag = 0;
  uint8_t noTransitionRule = 1;
  int32_t transitionTimeLeft = 20;
  int32_t transitionValue = 20;  // length of the next transition in frames
  int32_t ruleGraph = 0;         // 0 or -1: none
  // The two screen-sized graphs; 0 until first asked for through
  // transitionBuffer() and savedScreenBuffer(), at the size recorded below.
  int32_t transitionGraph = 0;
  uint8_t transitionHold = 0;
  uint8_t stateReplaced = 0;
  int32_t savedScreenGraph = 0;
  int32_t transitionBufferWidth = 0;
  int32_t transitionBufferHeight = 0;
  int32_t systemValue12 = 0;
  uint8_t messageTextComplete = 0;  // the whole message shows (this update)
  uint8_t messageCloseRequest = 0;
  int32_t titleBarMode = 0;
  int32_t systemValue20 = -1;
  uint8_t choiceEndRequest = 0;
  int32_t titleBarValue = 0;
  uint8_t graphicsRestored = 0;
  std::array<int64_t, 5> updateTimes{};  // microseconds
  int64_t frameTime = 0;
  int64_t drawTime = 0;
  OsVersionInfo osVersion;
  std::string systemText3;
  uint8_t characterGraphicsChanged = 0;
  std::array<std::string, 10> choiceOptionTexts;
  int32_t stringInputActive = 0;
  int32_t soundRequest = -1;
  uint8_t soundFlag = 0;
  int32_t systemValue75 = 0;  // 1: the clock reads UTC
  int32_t systemValue83 = 0;  // seconds added to the clock
  std::array<int32_t, 3> tempSoundSlotBase{};
  std::array<int32_t, 3> tempSoundSlotsUsed{};
  uint8_t panoramaChanged = 0;
  uint8_t fogChanged = 0;
  std::array<int32_t, 2> soundValues{};
  int32_t frameCommandSteps = 0;
  int32_t oldTextMode = 0;
  int32_t oldTextValue = 0;
  int32_t mapSoundValue = 0;
  int32_t cursorClipOn = 1;
  int32_t cursorClipAllowed = 0;
  int32_t systemValue51 = 0;
  uint8_t mapReloadPending = 0;
  // Map-chip changes for the tile drawing: the attribute table changed,
  // the tileset's images changed, the whole-chip runs must be rebuilt.
  uint8_t tilesetRefreshRequest = 0;
  uint8_t spriteReloadRequest = 0;
  uint8_t chipRunsInvalid = 0;
  std::string lastErrorText;
  uint8_t mapLayerFlag = 1;
  EventInterpreter* runningInterpreter = nullptr;
  int32_t mapDrawValue = 0;
  int32_t frameDebt = 0;  // milliseconds
  std::array<int32_t, 6> mapDrawCache{-99999, -99999, -99999, -99999, -99999, -99999};
  int32_t playSecondStart = 0;
  int32_t transitionFade = -1;  // 0 through the rule graphic, other values fade
  int32_t transitionRuleGraph = -1;
  int32_t transitionDrawTimeLeft = -1;
  int32_t transitionFrames = -1;
  int32_t clearAfterRebuild = 0;
  ScrollLayer* panoramaLayer = nullptr;
  ScrollLayer* fogLayer = nullptr;

  ScreenState();

  // Screen-sized graphs of the transition and of the kept screen: the old
  // ones go, and new blank ones of today's screen size are made when first
  // used (most runs start without a transition, and each blank graph costs
  // a screen's worth of memory filled).
  void createTransitionBuffers();
  int32_t transitionBuffer();
  int32_t savedScreenBuffer();
  // ruleEntry: System Database type 11 entry, -1 none, -2 reload the kept
  // file (length and flag then stay as they are).
  void loadTransitionRule(int32_t ruleEntry, int32_t length, uint8_t flag);
  void drawTransition();
  // option -1 keeps the switch; any other value becomes cursorClipOn (0..1).
  void clipMouseCursor(int32_t option);
};

extern ScreenState screenState;

// The game's data version ("Game.dat"), 0 before it was read.
int32_t gameDataVersion();
