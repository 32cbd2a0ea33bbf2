#pragma once
// A poll-by-poll driver for the input tests: device states are injected
// into the kit, the window's focus is a flag of the test, and every test
// starts from released devices with a settled history.

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/screen_geometry.h"
#include "platform/input_devices.h"
#include "platform/window.h"
#include "state/input_state.h"
#include "state/replay_recorder.h"
#include "state/system_state.h"

class InputPoll : public ::testing::Test {
 protected:
  static inline bool windowFocused = true;
  static int focusOfTest() { return windowFocused ? 1 : 0; }

  KeyTable keyboard{};
  int mouseX = 0, mouseY = 0, mouseButtons = 0;
  KitPadDeviceState pad{};

  void SetUp() override {
    windowFocused = true;
    setWindowActiveSource(focusOfTest);
    kitSetScreenMode(640, 480, 32, 60);
    kitSetWindowScale(1.0, -1.0);
    kitSetJoypadDeadZone(1, 0.15);
    screenWidth = 640;
    screenHeight = 480;
    screenScale = 1;
    frameUnit = 1;
    systemState = SystemState();
    replayPlayback = 0;
    replayFinished = 0;
    replayRecorder = ReplayRecorder();
    pad.connected = false;
    resetInputState();
    inputState.mouseX = inputState.mouseY = 0;
    kitGetMouseWheel(1);
    // Two released polls: nothing counts as held before, and the window
    // has been focused long enough for the wheel.
    poll(3);
  }

  void TearDown() override {
    setWindowActiveSource(nullptr);
    kitClearInjectedInput();
    kitSetWindowScale(1.0, -1.0);
    kitSetScreenMode(640, 480, 32, 60);
    kitShowMouseCursor(1);
    screenWidth = 640;
    screenHeight = 480;
    screenScale = 1;
    frameUnit = 1;
    systemState = SystemState();
    replayPlayback = 0;
    replayFinished = 0;
    resetInputState();
  }

  void poll(int times = 1) {
    for (int i = 0; i < times; ++i) {
      kitInjectKeyboardState(keyboard.data());
      kitInjectMouse(mouseX, mouseY, mouseButtons);
      kitInjectPad(1, pad);
      pollInput();
    }
  }

  // Exactly these keys down.
  void holdOnly(std::initializer_list<int> codes) {
    keyboard.fill(0);
    for (int code : codes) keyboard[code] = 1;
  }
  void hold(int code) { keyboard[code] = 1; }
  void release(int code) { keyboard[code] = 0; }
};
