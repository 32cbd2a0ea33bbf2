#pragma once
// Scripts that show messages and choices, run frame by frame together with
// the two windows as the frame body runs them: the script first, then the
// choice and message updates, then their drawing. Text is drawn by the
// recording kit; input is written into `inputState` before a frame and
// released after it.

#include "interpreter/event_interpreter.h"
#include "interpreter/interpreter_run_loop.h"
#include "interpreter/script_harness.h"
#include "media/choice_window.h"
#include "media/control_code_expansion.h"
#include "media/message_window.h"
#include "media/text_test_support.h"
#include "state/input_state.h"
#include "state/save_snapshot.h"
#include "state/variable_store.h"

namespace script {
// Option word of a choice: row count, cancel result index, flags.
constexpr int32_t choiceOptions(int32_t rows, int32_t cancelIndex, int32_t flags = 0) {
  return rows | ((cancelIndex + 2) << 4) | (flags << 8);
}
}  // namespace script

class WindowScriptTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    savedStore_ = variableStore;
    variableStore = VariableStore();
    variableStore.variableSets.assign(10, std::vector<int32_t>(1000, 0));
    variableStore.stringVariables.assign(100, "");
    screenState.sceneState = 1;
    saveJustLoaded = 0;
    systemState.systemValue9 = 60;   // two display units per frame
    systemState.systemValue10 = 0;   // no open delay
    systemState.systemValue14 = 0;   // no window skin: the cursor shows at once
    inputState = InputState();
  }

  void TearDown() override {
    resetMessage(message_);
    closeChoice(choice_);
    interpreter_ = EventInterpreter();
    inputState = InputState();
    variableStore = savedStore_;
    TextTest::TearDown();
  }

  void start(const ScriptBuilder& script) {
    resetInterpreter(interpreter_);
    startCommands(interpreter_, script.shared());
  }

  void frame() {
    screenState.frameCommandSteps = 0;
    runInterpreter(interpreter_);
    updateChoiceWindow(choice_);
    updateMessageWindow(message_);
    drawMessageCursor(message_);
    drawChoiceWindow(choice_);
    const int32_t mouseX = inputState.mouseX, mouseY = inputState.mouseY;
    inputState = InputState();
    inputState.mouseX = mouseX, inputState.mouseY = mouseY;
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) frame();
  }
  // One frame with `flag` of the input pushed.
  void frameWith(uint8_t InputState::*flag) {
    inputState.*flag = 1;
    frame();
  }
  void frameWithDirection(int32_t direction) {
    inputState.direction4Repeat = direction;
    frame();
  }

  static int32_t& variable(int32_t n) { return variableStore.variableSets[0][static_cast<size_t>(n)]; }

  EventInterpreter interpreter_;
  MessageWindow message_;
  ChoiceWindow choice_;

 private:
  VariableStore savedStore_;
};
