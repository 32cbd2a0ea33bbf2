#pragma once
// Scripts written in code and a frame runner for the interpreter tests: a
// fresh variable store and screen state, a manual clock, and every error
// report caught instead of shown.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "builder/event_writer.h"
#include "core/error_report.h"
#include "core/screen_geometry.h"
#include "data/common_events.h"
#include "data/event_command.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/interpreter_run_loop.h"
#include "interpreter/script_codes.h"
#include "platform/clock.h"
#include "state/save_snapshot.h"
#include "state/screen_state.h"
#include "state/variable_store.h"

// Writes a script line by line; nesting follows open()/close().
class ScriptBuilder {
 public:
  ScriptBuilder& add(int32_t code, std::vector<int32_t> arguments = {}, std::vector<std::string> texts = {}) {
    commands_.push_back(makeCommand(code, std::move(arguments), indent_, std::move(texts)));
    return *this;
  }
  // destination op= a calc b (general form).
  ScriptBuilder& variable(int32_t destination, int32_t a, int32_t b, int32_t options) {
    return add(script::kVariable, {destination, a, b, options});
  }
  ScriptBuilder& set(int32_t destination, int32_t value) { return variable(destination, value, 0, script::ops(0, 0)); }
  // A single comparison; the case body follows at one more indent.
  ScriptBuilder& ifCompare(int32_t left, int32_t op, int32_t right) {
    add(script::kNumberCondition, {1, left, right, op});
    add(script::kCase, {1});
    return open();
  }
  ScriptBuilder& elseBranch() {
    close();
    add(script::kElse, {0});
    return open();
  }
  ScriptBuilder& endIf() {
    close();
    return add(script::kBranchEnd);
  }
  ScriptBuilder& loop() {
    add(script::kLoop);
    return open();
  }
  ScriptBuilder& countedLoop(int32_t count) {
    add(script::kCountedLoop, {count});
    return open();
  }
  ScriptBuilder& endLoop() {
    close();
    return add(script::kLoopEnd);
  }
  ScriptBuilder& open() {
    ++indent_;
    return *this;
  }
  ScriptBuilder& close() {
    --indent_;
    return *this;
  }
  // The list with its end command, as the reader leaves it.
  CommandList build() const {
    CommandList list = commands_;
    list.push_back(makeCommand(script::kEnd));
    return list;
  }
  std::shared_ptr<const CommandList> shared() const { return std::make_shared<const CommandList>(build()); }
  size_t size() const { return commands_.size(); }

 private:
  CommandList commands_;
  int8_t indent_ = 0;
};

// Sums the primes below 1,000 by trial division: var 4 counts them, var 5
// sums them.
inline ScriptBuilder primeSumScript() {
  using namespace script;
  ScriptBuilder primes;
  primes.set(var(4), 0).set(var(5), 0).set(var(1), 2)
      .loop()
      .ifCompare(var(1), 1, 1000).add(kBreak).endIf()
      .set(var(3), 1).set(var(2), 2)
      .loop()
      .variable(var(6), var(2), var(2), ops(0, 2))
      .ifCompare(var(6), 0, var(1)).add(kBreak).endIf()
      .variable(var(6), var(1), var(2), ops(0, 4))
      .ifCompare(var(6), 2, 0).set(var(3), 0).add(kBreak).endIf()
      .variable(var(2), 1, 0, ops(1, 0))
      .endLoop()
      .ifCompare(var(3), 2, 1).variable(var(4), 1, 0, ops(1, 0)).variable(var(5), var(1), 0, ops(1, 0)).endIf()
      .variable(var(1), 1, 0, ops(1, 0))
      .endLoop();
  return primes;
}

struct CaughtReport {
  std::string line1, line2, line3;
};

class InterpreterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reports().clear();
    setErrorReportHook([](const std::string& a, const std::string& b, const std::string& c) {
      reports().push_back({a, b, c});
    });
    savedFrameUnit_ = frameUnit;
    frameUnit = 1;
    screenState = ScreenState();
    screenState.sceneState = 1;
    saveJustLoaded = 0;
    variableStore = VariableStore();
    variableStore.variableSets.assign(10, std::vector<int32_t>(1000, 0));
    variableStore.stringVariables.assign(100, "");
    variableStore.commonSelfInts.assign(20, std::vector<int32_t>(100, 0));
    variableStore.commonSelfStrings.assign(20, std::vector<std::string>(5));
    savedCommonEvents_ = commonEvents;
    commonEvents.assign(20, CommonEvent{});
    resizeCommonEvents(20);
    mainInterpreter = EventInterpreter();
    setUpInterpreter(mainInterpreter, 1);
    mainInterpreter.line = 0;
  }

  void TearDown() override {
    mainInterpreter = EventInterpreter();
    setUpInterpreter(mainInterpreter, 1);
    commonEvents = savedCommonEvents_;
    screenState = ScreenState();
    frameUnit = savedFrameUnit_;
    setErrorReportHook(nullptr);
  }

  static std::vector<CaughtReport>& reports() {
    static std::vector<CaughtReport> caught;
    return caught;
  }

  // Starts `script` in a top-level interpreter as common event `common`
  // (-1 none) of map event `mapEvent` (-1 none).
  void start(EventInterpreter& interpreter, const ScriptBuilder& script, int32_t common = -1, int32_t mapEvent = -1) {
    resetInterpreter(interpreter);
    interpreter.commonEventIndex = common;
    interpreter.mapEventId = mapEvent;
    startCommands(interpreter, script.shared());
  }

  // One frame of the frame body for one interpreter.
  void runFrame(EventInterpreter& interpreter) {
    screenState.frameCommandSteps = 0;
    screenState.updateTimes[0] = kitGetUs();
    runInterpreter(interpreter);
  }

  // Runs a script to its end (or `frames` frames) in a fresh interpreter.
  EventInterpreter& runScript(const ScriptBuilder& script, int32_t common = -1, int frames = 1, int32_t mapEvent = -1) {
    interpreter_ = EventInterpreter();
    start(interpreter_, script, common, mapEvent);
    for (int i = 0; i < frames; ++i) runFrame(interpreter_);
    return interpreter_;
  }

  static int32_t& variable(int32_t n) { return variableStore.variableSets[0][static_cast<size_t>(n)]; }
  static std::string& stringVariable(int32_t n) { return variableStore.stringVariables[static_cast<size_t>(n)]; }

  EventInterpreter interpreter_;
  KitManualClock clock_{1'000'000};
  KitScopedClock scopedClock_{clock_};

 private:
  std::vector<CommonEvent> savedCommonEvents_;
  int32_t savedFrameUnit_ = 1;
};
