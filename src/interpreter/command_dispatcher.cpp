#include "interpreter/command_dispatcher.h"

#include <memory>
#include <vector>

#include "core/globals.h"
#include "core/processing_location.h"
#include "interpreter/command_families.h"
#include "interpreter/decoded_program.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/flow_control.h"
#include "interpreter/label_search.h"
#include "interpreter/variable_operation.h"
#include "state/screen_state.h"
#include "state/variable_store.h"

void installCommandTable() {
  registerScriptCommands();
  registerBranchCommands();
  registerLoopCommands();
  registerVariableCommands();
  registerDatabaseFastForms();
}

namespace {

constexpr int32_t kEnteredBranch = -100;

// The cell of a variable-set operand, null when the set or the index is
// not there (the handler then reports it as the general steps do).
inline int32_t* variableCell(const StepOperand& operand) {
  auto& sets = variableStore.variableSets;
  if (operand.set >= sets.size()) return nullptr;
  auto& cells = sets[operand.set];
  return operand.index < cells.size() ? &cells[operand.index] : nullptr;
}

// The value of a plain operand; false when its cell is missing. Reading a
// variable leaves the store's one-shot map cleared, as any read does.
inline bool plainValue(const StepOperand& operand, int32_t& value) {
  if (operand.literal) {
    value = operand.value;
    return true;
  }
  const int32_t* cell = variableCell(operand);
  if (!cell) return false;
  variableStore.mapOverride = -1;
  value = *cell;
  return true;
}

inline int32_t boundValue(const Step& step, int k) { return step.cells[k] ? *step.cells[k] : step.literals[k]; }

inline bool runPlainVariable(const Step& step) {
  if (!watchedLocations.empty()) return false;
  int32_t* destination = variableCell(step.operands[0]);
  if (!destination) return false;
  int32_t a = 0, b = 0;
  if (!plainValue(step.operands[1], a) || !plainValue(step.operands[2], b)) return false;
  applyPlainInteger(*destination, a, b, step.options);
  return true;
}

inline bool runPlainCondition(EventInterpreter& interpreter, const Step& step) {
  int32_t left = 0, right = 0;
  if (!plainValue(step.operands[0], left) || !plainValue(step.operands[1], right)) return false;
  interpreter.branchState[step.slot] = compareNumbers(step.op, left, right) ? 1 : 0;
  return true;
}

inline void popLoops(EventInterpreter& interpreter) {
  if (!interpreter.loopIndents.empty()) interpreter.loopIndents.pop_back();
  if (!interpreter.loopCounters.empty()) interpreter.loopCounters.pop_back();
}

// Hands the line, the step count and the command that ran last over to
// the interpreter and the globals that handlers, reports and the run loop
// read.
inline void publish(EventInterpreter& interpreter, int32_t line, int32_t steps, const Step* executed,
                    const Step* first) {
  interpreter.line = line;
  screenState.frameCommandSteps = steps;
  if (!executed) return;
  interpreter.currentCommand = executed->command;
  currentLine = static_cast<int32_t>(executed - first);
}

}  // namespace

// Each pass of the loop runs one command. The commands that the program
// runs inline touch nothing but values and the interpreter's line, branch
// slots and loop stacks, so the line and the step count stay in locals and
// are handed over before every handler call and on the way out.
bool executeCommands(EventInterpreter& interpreter) {
  // Held for the whole run: a handler may finish, reset or restart this
  // interpreter, or reload the data the list came from.
  const std::shared_ptr<const CommandList> list = interpreter.commandList;
  if (!list) return true;
  std::shared_ptr<const DecodedProgram> program = decodedProgramFor(list);
  const Step* steps = program->steps.data();
  const auto count = static_cast<uint32_t>(list->size());
  // The line before the next command; outside the list, the end step runs.
  auto inside = [count](int32_t before) {
    return static_cast<uint32_t>(before) + 1u <= count ? before : static_cast<int32_t>(count) - 1;
  };
  int32_t line = interpreter.line - 1;
  int32_t stepCount = screenState.frameCommandSteps;

  interpreter.line = line;
  if (stepCount >= kFrameStepLimit) return true;
  if (screenState.stateReplaced) return true;
  line = inside(line);
  static const void* const kLabels[] = {&&end, &&call, &&skip, &&jump, &&variablePlain, &&variableBound,
                                        &&variableForm, &&conditionPlain, &&conditionBound, &&caseMarker, &&goOnAt,
                                        &&branchEnd, &&endlessLoop, &&loopEnd, &&loopEnd, &&breakForm};
  const Step* step = &steps[++line];
#define NEXT_STEP()                                                   \
  do {                                                                \
    if (++stepCount >= kFrameStepLimit) goto stepLimit;               \
    step = &steps[++line];                                            \
    goto* kLabels[static_cast<int>(step->kind)];                      \
  } while (0)
  goto* kLabels[static_cast<int>(step->kind)];
end:
  publish(interpreter, line, stepCount, nullptr, steps);
  currentLine = line;
  finishInterpreter(interpreter);
  return true;
skip:
  NEXT_STEP();
jump:
  line = step->target;
  NEXT_STEP();
variablePlain:
  if (!runPlainVariable(*step)) goto call;
  NEXT_STEP();
variableBound:
  applyBoundVariable(step->op, step->op2, step->op3, *step->cells[0], boundValue(*step, 1), boundValue(*step, 2));
  NEXT_STEP();
variableForm:
  applyVariableForm(step->op, *step->cells[0], boundValue(*step, 1), boundValue(*step, 2));
  NEXT_STEP();
conditionPlain:
  if (!runPlainCondition(interpreter, *step)) goto call;
  NEXT_STEP();
conditionBound:
  interpreter.branchState[step->slot] = kEnteredBranch;
  line = compareNumbers(step->op, boundValue(*step, 0), boundValue(*step, 1)) ? step->target : step->target2;
  NEXT_STEP();
caseMarker: {
  int32_t& branch = interpreter.branchState[step->slot];
  if (branch == step->op) {
    branch = kEnteredBranch;
  } else {
    line = static_cast<int32_t>(static_cast<uint32_t>(step->target) - 1u);
  }
  NEXT_STEP();
}
goOnAt:
  line = static_cast<int32_t>(static_cast<uint32_t>(step->target) - 1u);
  NEXT_STEP();
branchEnd:
  interpreter.branchState[step->slot] = kEnteredBranch;
  NEXT_STEP();
endlessLoop:
  interpreter.loopIndents.push_back(step->command->indent);
  interpreter.loopCounters.push_back(kEndlessLoopPasses);
  NEXT_STEP();
loopEnd:
  if (!interpreter.loopCounters.empty() && interpreter.loopCounters.back() > 0) {
    interpreter.loopCounters.back() -= 1;
    if (step->target >= 0) line = step->target;
  } else {
    popLoops(interpreter);
  }
  NEXT_STEP();
breakForm:
  popLoops(interpreter);
  line = step->target;
  NEXT_STEP();
call: {
  publish(interpreter, line, stepCount, step, steps);
  const bool done = step->handler(interpreter);
  if (step->outcome == CommandOutcome::back) return true;
  if (step->outcome == CommandOutcome::result) return done;
  line = inside(interpreter.line);
  stepCount = screenState.frameCommandSteps;
  if (++stepCount >= kFrameStepLimit || screenState.stateReplaced || interpreter.commandList != list) {
    screenState.frameCommandSteps = stepCount;
    return true;
  }
  if (program->storageGeneration != variableStorageGeneration) {
    program = decodedProgramFor(list);
    steps = program->steps.data();
  }
  step = &steps[++line];
  goto* kLabels[static_cast<int>(step->kind)];
}
stepLimit:
  publish(interpreter, line, stepCount, step, steps);
  return true;
#undef NEXT_STEP
}
