#include "interpreter/command_dispatcher.h"

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "core/error_report.h"
#include "core/exit_status.h"
#include "core/globals.h"
#include "core/out_of_memory.h"
#include "core/processing_location.h"
#include "core/refused_writes.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/bound_forms.h"
#include "interpreter/database_command.h"
#include "interpreter/command_families.h"
#include "interpreter/decoded_program.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/flow_control.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/label_search.h"
#include "interpreter/script_watch.h"
#include "interpreter/string_operation.h"
#include "interpreter/variable_operation.h"
#include "media/control_code_expansion.h"
#include "state/screen_state.h"
#include "state/variable_store.h"

void installCommandTable() {
  registerScriptCommands();
  registerBranchCommands();
  registerLoopCommands();
  registerVariableCommands();
  registerMessageCommands();
  registerKeyCommands();
  registerSaveCommands();
  registerScreenCommands();
  registerEventCallCommands();
  registerCommonFileCommands();
  registerSoundCommands();
  registerDatabaseFastForms();
  registerDatabaseCommands();
  registerDatabaseEntryCommands();
  registerDatabaseTextFileCommands();
  registerDebugTextCommands();
  registerStringCommands();
}

namespace {

// Forced inline: these run for nearly every step, and a call costs more
// than their work (compilers left some of them out of line).

// The cell of a variable operand: found when the list was decoded.
[[gnu::always_inline]] inline int32_t* variableCell(const StepOperand& operand) { return operand.cell; }

// The value of a plain operand, a literal's included. Reading a variable
// leaves the store's one-shot map cleared, as any read does: the step
// clears it once.
[[gnu::always_inline]] inline int32_t plainValue(const StepOperand& operand) { return *operand.cell; }

// applyPlainInteger clears the one-shot map, as the reads would have.
[[gnu::always_inline]] inline bool runPlainVariable(const Step& step) {
  if (!watchedLocations.empty()) return false;
  const int32_t a = plainValue(step.operands[1]);
  const int32_t b = plainValue(step.operands[2]);
  applyPlainInteger(*variableCell(step.operands[0]), a, b, step.options);
  return true;
}

// A variable operation of known operators, `apply(old, a, b)` giving the
// new value: what applyPlainInteger does for them.
template <typename Apply>
[[gnu::always_inline]] inline bool runOperatorStep(const Step& step, Apply apply) {
  if (!watchedLocations.empty()) return false;
  const int32_t a = plainValue(step.operands[1]);
  const int32_t b = plainValue(step.operands[2]);
  int32_t& destination = *variableCell(step.operands[0]);
  requestPageRefresh();
  clearMapOverride();
  destination = apply(destination, a, b);
  return true;
}

// The usual "%=" by a constant: what applyPlainInteger does for it.
[[gnu::always_inline]] inline bool runPlainRemainder(const Step& step) {
  if (!watchedLocations.empty()) return false;
  int32_t* destination = variableCell(step.operands[0]);
  requestPageRefresh();
  clearMapOverride();
  const int32_t result = remainderBy(step.divisor, *destination);
  *destination = (step.options & kLimitSmall) ? std::clamp(result, -999'999, 999'999) : result;
  return true;
}

[[gnu::always_inline]] inline bool runPlainCondition(EventInterpreter& interpreter, const Step& step) {
  const int32_t left = plainValue(step.operands[0]);
  const int32_t right = plainValue(step.operands[1]);
  if (step.readsVariable) clearMapOverride();
  interpreter.branchState[step.slot] = holds(step.relations, step.op, left, right) ? 1 : 0;
  return true;
}

// The usual database read, when its cell is a number cell that is there:
// what the handler does then. Anything else (a missing or text cell, a
// number out of range, a watched value) goes to the handler, which
// reports it.
[[gnu::always_inline]] inline bool runPlainDatabaseRead(const Step& step) {
  if (!watchedLocations.empty()) return false;
  int32_t* destination = variableCell(step.operands[1]);
  const int32_t data = step.operands[0].literal ? step.operands[0].value : *variableCell(step.operands[0]);
  if (data < 0 || data > kLastDataInCellCode) return false;
  const int32_t* cell = findDatabaseIntCell(*step.database, step.databaseType, data, step.databaseField);
  if (!cell) return false;
  clearMapOverride();
  int32_t result = 0;
  if (applyDatabaseOperator(step.op, *destination, *cell, result)) *destination = result;
  return true;
}

// A bound read of an entry that is there, while the database has the
// shape the pass saw: what the bound form's handler does then.
[[gnu::always_inline]] inline bool runBoundDatabaseRead(const Step& step) {
  if (databaseGeneration != step.databaseGeneration) return false;
  const Database& database = *step.database;
  if (step.databaseType >= database.typeCount()) return false;
  const DatabaseType& type = database.types[static_cast<size_t>(step.databaseType)];
  const int32_t data = *step.cells[0];
  if (data < 0 || static_cast<size_t>(data) >= type.entryCount() || step.databaseField >= type.numberCells())
    return false;
  applyDatabaseFormOperator(step.op, *step.cells[1],
                            type.number(static_cast<size_t>(data), static_cast<size_t>(step.databaseField)));
  return true;
}

// A command whose memory ran out (its own allocations are undone by now)
// is reported where it ran, and the run ends in order with its status.
// The room kept for the end is let go first (a failure that was no failing
// allocation has not let it go); a report that finds no room even so
// leaves the message in the log.
[[gnu::cold, gnu::noinline]] bool endRunForLackOfMemory(EventInterpreter& interpreter) {
  releaseOutOfMemoryReserve();
  try {
    reportError(true, outOfMemoryMessage(), "", formatProcessingLocation());
  } catch (const std::bad_alloc&) {
    logOutOfMemory();
  } catch (const std::length_error&) {
    logOutOfMemory();
  }
  noteRunEndedBy(kExitOutOfMemory);
  finishInterpreter(interpreter);
  screenState.sceneState = -1;
  if (interpreterServices.endProgram) interpreterServices.endProgram();
  return true;
}

// A command a write of which was refused for its size stored nothing
// there; the report ends the script. Texts held in variables past their
// bound are reported first, as with one text past its limit; a database
// text past the longest a command makes as a string operation's result
// past the limit is.
[[gnu::cold, gnu::noinline]] bool endScriptForRefusedWrite(EventInterpreter& interpreter) {
  const uint8_t refused = refusedWrites;
  refusedWrites = 0;
  if (!(refused & kHeldTextsRefused)) {
    endScriptForLongText(interpreter);
    return true;
  }
  reportError(true,
              formatMessage(translateUtf8(u"【文字列】文字列変数の合計が%d MBを超えます。イベントの処理を中断します"),
                            static_cast<int32_t>(heldTextByteLimit() >> 20)),
              "", formatProcessingLocation());
  finishInterpreter(interpreter);
  return true;
}

// A command whose text grew past the limit while its control codes were
// expanded: the report names the expansion and the command, whatever
// command it was.
[[gnu::cold, gnu::noinline]] void endScriptForLongExpansion(EventInterpreter& interpreter) {
  const EventCommand* command = interpreter.currentCommand;
  reportError(true,
              formatMessage(translateUtf8(u"【制御文字】このコマンド（コード%d）の文字列の制御文字を展開すると%d MBを超えます。イベントの処理を中断します"),
                            command ? command->commandCode() : 0, static_cast<int32_t>(kMaxTextBytes >> 20)),
              "", formatProcessingLocation());
  finishInterpreter(interpreter);
}

inline void popLoops(EventInterpreter& interpreter) {
  if (!interpreter.loopIndents.empty()) interpreter.loopIndents.pop_back();
  if (!interpreter.loopCounters.empty()) interpreter.loopCounters.pop_back();
}

}  // namespace

// Keeps every step's own end. GCC otherwise merges the like ends of
// different steps (a store and the jump to the next step's code), which
// costs each merged step a further jump and leaves the processor one
// shared place to guess from; which ends it merged changed with any
// growth of this function.
#if defined(__GNUC__) && !defined(__clang__)
#define KOVA_OWN_STEP_ENDS __attribute__((optimize("no-crossjumping")))
#else
#define KOVA_OWN_STEP_ENDS
#endif

// Each step runs one command and jumps straight to the next step's code.
// The steps run inline touch nothing but values and the interpreter's
// branch slots and loop stacks, so where the script is (`step`) and the
// step count stay in locals; they are handed over before every handler
// call and on the way out.
KOVA_OWN_STEP_ENDS bool executeCommands(EventInterpreter& interpreter) {
  using variableArithmetic::limited;
  // Held for the whole run: a handler may finish, reset or restart this
  // interpreter, or reload the data the list came from.
  const std::shared_ptr<const CommandList> list = interpreter.commandList;
  if (!list) return true;
  std::shared_ptr<const DecodedProgram> program = decodedProgramFor(list);
  const Step* steps = program->steps.data();
  const auto count = static_cast<uint32_t>(list->size());
  // The step after line `before`; outside the list, the end step.
  auto after = [&steps, count](int32_t before) {
    return static_cast<uint32_t>(before) + 1u <= count ? steps + (before + 1) : steps + count;
  };
  auto lineOf = [&steps](const Step* at) { return static_cast<int32_t>(at - steps); };
  int32_t stepCount = screenState.frameCommandSteps;

  interpreter.line -= 1;
  if (stepCount >= kFrameStepLimit) return true;
  if (screenState.stateReplaced) return true;
  const Step* step = after(interpreter.line);

  // The code of each StepKind, in its order. Jumping through this table
  // from the end of every step (labels as values, a GCC and Clang
  // extension) lets the processor predict each step's successor on its
  // own; one shared switch made every command a guess at one place.
  static const void* const kLabels[] = {
      &&end,           &&call,           &&skip,           &&jump,           &&variablePlain,
      &&variableBound, &&variableForm,   &&formSum,        &&formAddSum,     &&remainderPlain,
      &&remainderBound, &&conditionPlain, &&conditionBound, &&caseMarker,    &&goOnAt,
      &&branchEnd,     &&endlessLoop,    &&loopEnd,        &&loopEnd,        &&breakForm,
      &&databaseRead,  &&databaseBoundRead, &&breakPlain, &&conditionThenCase, &&setSum,
      &&setProduct,    &&setRemainder,   &&addSum,         &&subtractSum};
  static_assert(std::size(kLabels) == kStepKindCount);
  const Step* next = nullptr;
// Counts the step just run and goes on with `to`: the command after a
// jump's line, the one a marker goes on at, or simply the next one.
#define GO_TO(to)                                                   \
  do {                                                              \
    next = (to);                                                    \
    if (++stepCount >= kFrameStepLimit) goto stepLimit;             \
    step = next;                                                    \
    goto* kLabels[static_cast<size_t>(step->kind)];                 \
  } while (0)

  goto* kLabels[static_cast<size_t>(step->kind)];
end:
  // Lists end with the end command; one that does not ends here.
  interpreter.line = lineOf(step);
  screenState.frameCommandSteps = stepCount;
  currentLine = interpreter.line;
  finishInterpreter(interpreter);
  return true;
skip:
  GO_TO(step + 1);
jump:
  GO_TO(step->to);
variablePlain:
  if (!runPlainVariable(*step)) goto call;
  GO_TO(step + 1);
setSum:
  if (!runOperatorStep(*step, [](int32_t, int32_t a, int32_t b) { return limited(int64_t{a} + b); })) goto call;
  GO_TO(step + 1);
setProduct:
  if (!runOperatorStep(*step, [](int32_t, int32_t a, int32_t b) { return limited(int64_t{a} * b); })) goto call;
  GO_TO(step + 1);
setRemainder:
  if (!runOperatorStep(*step, [](int32_t, int32_t a, int32_t b) { return variableArithmetic::remainder(a, b); }))
    goto call;
  GO_TO(step + 1);
addSum:
  if (!runOperatorStep(*step, [](int32_t old, int32_t a, int32_t b) {
        return limited(int64_t{old} + limited(int64_t{a} + b));
      }))
    goto call;
  GO_TO(step + 1);
subtractSum:
  if (!runOperatorStep(*step, [](int32_t old, int32_t a, int32_t b) {
        return limited(int64_t{old} - limited(int64_t{a} + b));
      }))
    goto call;
  GO_TO(step + 1);
variableBound:
  applyBoundVariable(step->op, step->op2, step->op3, *step->cells[0], *step->cells[1], *step->cells[2]);
  GO_TO(step + 1);
variableForm:
  applyVariableForm(step->op, *step->cells[0], *step->cells[1], *step->cells[2]);
  GO_TO(step + 1);
// The bound forms wrap in 32 bits where the general steps limit results
// to ±2,000,000,000 (kept on purpose, see variable_operation.h).
formSum:
  *step->cells[0] = static_cast<int32_t>(static_cast<uint32_t>(*step->cells[1]) + static_cast<uint32_t>(*step->cells[2]));
  GO_TO(step + 1);
formAddSum:
  *step->cells[0] = static_cast<int32_t>(static_cast<uint32_t>(*step->cells[0]) + static_cast<uint32_t>(*step->cells[1]) +
                                         static_cast<uint32_t>(*step->cells[2]));
  GO_TO(step + 1);
remainderPlain:
  if (!runPlainRemainder(*step)) goto call;
  GO_TO(step + 1);
remainderBound:
  *step->cells[0] = remainderBy(step->divisor, *step->cells[0]);
  GO_TO(step + 1);
conditionPlain:
  if (!runPlainCondition(interpreter, *step)) goto call;
  GO_TO(step + 1);
conditionThenCase:
  // GO_TO(step + 1) with the next step's code known.
  if (!runPlainCondition(interpreter, *step)) goto call;
  next = step + 1;
  if (++stepCount >= kFrameStepLimit) goto stepLimit;
  step = next;
  goto caseMarker;
conditionBound:
  interpreter.branchState[step->slot] = kEnteredBranch;
  GO_TO(holds(step->relations, step->op, *step->cells[0], *step->cells[1]) ? step->to : step->to2);
caseMarker: {
  int32_t& branch = interpreter.branchState[step->slot];
  if (branch != step->op) GO_TO(step->to);
  branch = kEnteredBranch;
  GO_TO(step + 1);
}
goOnAt:
  GO_TO(step->to);
branchEnd:
  interpreter.branchState[step->slot] = kEnteredBranch;
  GO_TO(step + 1);
endlessLoop:
  interpreter.loopIndents.push_back(step->command->indent);
  interpreter.loopCounters.push_back(kEndlessLoopPasses);
  GO_TO(step + 1);
loopEnd:
  if (interpreter.loopCounters.empty() || interpreter.loopCounters.back() <= 0) {
    popLoops(interpreter);
    GO_TO(step + 1);
  }
  interpreter.loopCounters.back() -= 1;
  if (step->to) GO_TO(step->to);
  GO_TO(step + 1);
breakForm:
  popLoops(interpreter);
  GO_TO(step->to);
breakPlain:
  if (interpreter.loopIndents.empty() || interpreter.loopIndents.back() != step->op) goto call;
  popLoops(interpreter);
  GO_TO(step->to);
databaseRead:
  if (!runPlainDatabaseRead(*step)) goto call;
  GO_TO(step + 1);
databaseBoundRead:
  if (!runBoundDatabaseRead(*step)) goto call;
  GO_TO(step + 1);
call: {
  interpreter.line = lineOf(step);
  screenState.frameCommandSteps = stepCount;
  interpreter.currentCommand = step->command;
  currentLine = interpreter.line;
  bool done = true;
  refusedWrites = 0;
  try {
    done = step->handler(interpreter);
  } catch (const std::bad_alloc&) {
    return endRunForLackOfMemory(interpreter);
  } catch (const std::length_error&) {
    return endRunForLackOfMemory(interpreter);
  } catch (const ExpandedTextTooLong&) {
    endScriptForLongExpansion(interpreter);
    return true;
  } catch (const ExpansionStoppedForClose&) {
    // The watch has stopped the frame's scripts and asked the game to end.
    return true;
  }
  if (refusedWrites) [[unlikely]]
    return endScriptForRefusedWrite(interpreter);
  if (step->outcome == CommandOutcome::back) return true;
  if (step->outcome == CommandOutcome::result) return done;
  // Only handlers can be slow; the steps run inline cannot hold the frame
  // long within the step budget.
  lookAtScriptWatch();
  stepCount = screenState.frameCommandSteps;
  if (++stepCount >= kFrameStepLimit || screenState.stateReplaced || interpreter.commandList != list) {
    screenState.frameCommandSteps = stepCount;
    return true;
  }
  // The handler moved the variable storage: cells are found again.
  if (program->storageGeneration != variableStorageGeneration || !setsUnmoved(*program)) {
    program = decodedProgramFor(list);
    steps = program->steps.data();
  }
  step = after(interpreter.line);
  goto* kLabels[static_cast<size_t>(step->kind)];
}
stepLimit:
  // The step ran; the next one waits for the run loop.
  interpreter.line = lineOf(next) - 1;
  screenState.frameCommandSteps = stepCount;
  interpreter.currentCommand = step->command;
  currentLine = lineOf(step);
  return true;
#undef GO_TO
}
