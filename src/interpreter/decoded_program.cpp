#include "interpreter/decoded_program.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "data/database_names.h"
#include "interpreter/bound_forms.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_codes.h"
#include "interpreter/command_table.h"
#include "interpreter/flow_control.h"
#include "interpreter/label_search.h"
#include "interpreter/variable_operation.h"
#include "state/variable_store.h"

namespace {

using commandCode::kNumberCondition;
constexpr int32_t kFirstSingleComparison = 111000;
constexpr int32_t kCountedLoopEndForm = 498001;
constexpr int32_t kRemainderAssignment = 5;
constexpr int32_t kRandomCalculation = 6;

// A literal, or a cell of the variable sets. False for any other code and
// for a variable past its set: the handler reports that.
bool plainOperand(int32_t code, StepOperand& operand) {
  if (code < kFirstLocationCode) {
    operand = {true, code, nullptr};
    return true;
  }
  operand = {false, 0, variableStore.variableSetCell(code)};
  return operand.cell != nullptr;
}

// The step of the usual operators, each of them known; the others go by
// switch.
StepKind operatorStep(int32_t assignment, int32_t calculation) {
  constexpr int32_t kAssign = 0, kAdd = 1, kSubtract = 2;
  constexpr int32_t kSum = 0, kProduct = 2, kRemainder = 4;
  if (assignment == kAssign && calculation == kSum) return StepKind::setSum;
  if (assignment == kAssign && calculation == kProduct) return StepKind::setProduct;
  if (assignment == kAssign && calculation == kRemainder) return StepKind::setRemainder;
  if (assignment == kAdd && calculation == kSum) return StepKind::addSum;
  if (assignment == kSubtract && calculation == kSum) return StepKind::subtractSum;
  return StepKind::variablePlain;
}

// The usual variable operation: integer variables and literals, one
// destination, no indirection.
bool decodePlainVariable(const EventCommand& command, Step& step) {
  if (command.intArgs.size() < 5 || !command.jumpTargets.empty()) return false;
  step.options = static_cast<uint32_t>(command.intArgs[4]);
  if ((step.options & ~kPlainVariableOptions) != 0) return false;
  if (command.intArgs[1] < kFirstLocationCode || !plainOperand(command.intArgs[1], step.operands[0])) return false;
  if (!plainOperand(command.intArgs[2], step.operands[1]) || !plainOperand(command.intArgs[3], step.operands[2]))
    return false;
  step.kind = StepKind::variablePlain;
  // "%=" by literals: the divisor is known now (a random calculation is not).
  const auto assignment = static_cast<int32_t>((step.options >> 8) & 0x0F);
  const auto calculation = static_cast<int32_t>((step.options >> 12) & 0x0F);
  if (assignment == kRemainderAssignment && calculation != kRandomCalculation && step.operands[1].literal &&
      step.operands[2].literal) {
    step.kind = StepKind::remainderPlain;
    step.divisor = constantDivisor(calculateInteger(calculation, step.operands[1].value, step.operands[2].value));
    return true;
  }
  if (step.options & kLimitSmall) return true;
  step.kind = operatorStep(assignment, calculation);
  return true;
}

bool boundCellsCurrent(const EventCommand& command) {
  return command.fastOperands.size() >= 3 && command.fastOperands[0] &&
         boundForm::cellsCurrent(command, boundForm::kVariableStamp, boundForm::kVariableGeneration);
}

void takeBoundOperands(const EventCommand& command, Step& step) {
  for (size_t k = 0; k < 3; ++k) {
    step.cells[k] = command.fastOperands[k];
    step.literals[k] = argumentAt(command, k + 1);
  }
}

bool isLiteralOperand(const Step& step, size_t k) { return step.cells[k] == nullptr; }

void decodeVariable(const EventCommand& command, Step& step) {
  if (decodePlainVariable(command, step)) return;
  const auto& targets = command.jumpTargets;
  if (targets.size() < 3 || !boundCellsCurrent(command) || (targets[0] != 1 && targets[0] != 2)) return;
  step.kind = StepKind::variableBound;
  step.op = targets[0];
  step.op2 = targets[1];
  step.op3 = targets[2];
  takeBoundOperands(command, step);
  const bool literalA = isLiteralOperand(step, 1), literalB = isLiteralOperand(step, 2);
  if (step.op2 != kRemainderAssignment || !literalA) return;
  if (step.op == 2) {
    step.kind = StepKind::remainderBound;
    step.divisor = constantDivisor(step.literals[1]);
  } else if (literalB && step.op3 != kRandomCalculation) {
    step.kind = StepKind::remainderBound;
    step.divisor = constantDivisor(wrappedCalculation(step.op3, step.literals[1], step.literals[2]));
  }
}

void decodeVariableForm(const EventCommand& command, Step& step) {
  if (!boundCellsCurrent(command)) return;
  step.op = command.commandCode() - kFirstVariableForm;
  step.kind = step.op == 0 ? StepKind::formSum : step.op == 10 ? StepKind::formAddSum : StepKind::variableForm;
  takeBoundOperands(command, step);
}

void decodeCondition(const EventCommand& command, Step& step) {
  using namespace boundForm;
  const int32_t code = command.commandCode();
  const int32_t comparisons = code == kNumberCondition ? argumentAt(command, 1) & 0x0F : 1;
  const auto& targets = command.jumpTargets;
  const bool bound = targets.size() > kConditionElseLine && targets[0] == 1 && command.fastOperands.size() >= 2;
  if (bound) {
    // Stale cells, and conditions of several comparisons, go to the handler.
    if (comparisons != 1 || !cellsCurrent(command, kConditionStamp, kConditionGeneration)) return;
    step.kind = StepKind::conditionBound;
    step.op = code == kNumberCondition ? targets[kConditionOperators] : code - kFirstSingleComparison;
    step.relations = relationsOf(step.op);
    step.target = targets[kConditionCaseLines];
    step.target2 = targets[kConditionElseLine];
    step.cells[0] = command.fastOperands[0];
    step.cells[1] = command.fastOperands[1];
    step.literals[0] = argumentAt(command, 2);
    step.literals[1] = argumentAt(command, 3);
    return;
  }
  if (comparisons != 1 || (code == kNumberCondition && !targets.empty())) return;
  const int32_t flags = argumentAt(command, 4);
  if (!plainOperand(argumentAt(command, 2), step.operands[0])) return;
  if (flags & kConditionLiteralRight) {
    step.operands[1] = {true, argumentAt(command, 3), nullptr};
  } else if (!plainOperand(argumentAt(command, 3), step.operands[1])) {
    return;
  }
  step.op = flags & 0x0F;
  step.relations = relationsOf(step.op);
  step.readsVariable = !step.operands[0].literal || !step.operands[1].literal;
  step.kind = StepKind::conditionPlain;
}

int32_t loopCommandAbove(const CommandList& list, size_t line) {
  for (size_t at = line; at-- > 0;)
    if (list[at].indent == list[line].indent) return static_cast<int32_t>(at);
  return -1;
}

void decodeCaseMarker(const CommandList& list, size_t line, bool withLines, Step& step) {
  const EventCommand& command = list[line];
  const auto& targets = command.jumpTargets;
  step.op = argumentAt(command, 1);
  if (withLines && targets.size() >= 2) {
    step.kind = targets[0] == boundForm::kMarkerAfterBound ? StepKind::goOnAt : StepKind::caseMarker;
    step.target = targets[1];
    return;
  }
  step.kind = StepKind::caseMarker;
  step.target = static_cast<int32_t>(nextOfIndent(list, line));
}

// The fast end of an endless loop (498000) is a plain jump: it never runs
// out of passes, unlike the general loop end (kept on purpose).
void decodeLoopEnd(const CommandList& list, size_t line, Step& step) {
  const EventCommand& command = list[line];
  const int32_t code = command.commandCode();
  if (code != 498 && !command.jumpTargets.empty()) {
    step.kind = code == kCountedLoopEndForm ? StepKind::countedLoopEnd : StepKind::jump;
    step.target = command.jumpTargets[0];
    return;
  }
  step.kind = StepKind::loopEnd;
  step.target = loopCommandAbove(list, line);
}

// Options of the database command: the mode (0 direct), operator,
// selector and direction; the name bits lie above them.
constexpr uint32_t kDatabaseModeBits = 0x0F;
constexpr uint32_t kDatabaseNameBits = 0xFFFF0000u;
constexpr int32_t kDatabaseReadDirection = 1;
constexpr int32_t kLastTypeOrField = 99;

// The usual database read: a literal type and field, the entry a literal
// or a variable, into a variable, without names or indirection. Whether
// the cell is a number cell that is there is seen on each run.
void decodeDatabaseRead(const EventCommand& command, Step& step) {
  if (command.intArgs.size() < 6 || !command.jumpTargets.empty()) return;
  const auto options = static_cast<uint32_t>(command.intArgs[4]);
  const auto selector = static_cast<int32_t>((options >> 8) & 0x0F);
  const auto direction = static_cast<int32_t>((options >> 12) & 0x0F);
  if ((options & (kDatabaseModeBits | kDatabaseNameBits)) != 0 || direction != kDatabaseReadDirection ||
      selector > kSelectUser)
    return;
  const int32_t type = command.intArgs[1], data = command.intArgs[2], field = command.intArgs[3];
  if (type < 0 || type > kLastTypeOrField || field < 0 || field > kLastTypeOrField) return;
  if (!plainOperand(data, step.operands[0]) || (step.operands[0].literal && (data < 0 || data > kLastDataInCellCode)))
    return;
  if (command.intArgs[5] < kFirstLocationCode || !plainOperand(command.intArgs[5], step.operands[1])) return;
  step.kind = StepKind::databaseRead;
  step.op = static_cast<int32_t>((options >> 4) & 0x0F);
  step.database = &databaseOfSelector(selector);
  step.databaseType = type;
  step.databaseField = field;
}

// A bound read whose variable cells are current; the database's shape is
// checked on each run.
void decodeDatabaseForm(const EventCommand& command, Step& step) {
  using namespace boundForm;
  const auto& targets = command.jumpTargets;
  if (targets.size() < kDatabaseSize || targets[0] != 1 || targets[kDatabaseDirection] != kDatabaseReadDirection ||
      command.fastOperands.size() < 2 || !command.fastOperands[1] ||
      !cellsCurrent(command, kDatabaseStamp, kDatabaseStorageGeneration))
    return;
  const int32_t selector = targets[kDatabaseSelector];
  const int32_t type = argumentAt(command, 1);
  if (selector < 0 || selector > kSelectUser || type < 0) return;
  step.kind = StepKind::databaseBoundRead;
  step.op = targets[kDatabaseOperator];
  step.database = &databaseOfSelector(selector);
  step.databaseType = type;
  step.databaseField = targets[kDatabasePlace];
  step.databaseGeneration = static_cast<uint32_t>(targets[kDatabaseGeneration]);
  step.cells[0] = command.fastOperands[0];
  step.literals[0] = argumentAt(command, 2);
  step.cells[1] = command.fastOperands[1];
}

// A break goes to the end of the innermost running loop, found by its
// indent. The loop it was written in (the innermost loop among the blocks
// around it) is the one expected; another runs the handler.
void decodeBreak(const CommandList& list, size_t line, Step& step) {
  int32_t indent = list[line].indent;
  int32_t loopIndent = -1;
  for (size_t at = line; at-- > 0 && indent > 0;) {
    if (list[at].indent >= indent) continue;
    indent = list[at].indent;
    if (isLoopStartCode(list[at].commandCode())) {
      loopIndent = indent;
      break;
    }
  }
  if (loopIndent < 0) return;
  // The last command (the end of the list) is never a loop end.
  for (size_t at = line + 1; at + 1 < list.size(); ++at) {
    if (isLoopEndCode(list[at].commandCode()) && list[at].indent == loopIndent) {
      step.kind = StepKind::breakPlain;
      step.op = loopIndent;
      step.target = static_cast<int32_t>(at);
      return;
    }
  }
}

Step decodeStep(const CommandList& list, size_t line) {
  const EventCommand& command = list[line];
  const CommandEntry& entry = commandEntryOf(command.commandCode());
  Step step;
  step.command = &command;
  step.handler = entry.handler;
  step.outcome = entry.outcome;
  step.slot = static_cast<uint8_t>(branchSlot(command.indent));
  step.kind = entry.handler ? StepKind::call : StepKind::skip;
  switch (entry.inlineStep) {
    case InlineStep::none: break;
    case InlineStep::variable: decodeVariable(command, step); break;
    case InlineStep::variableForm: decodeVariableForm(command, step); break;
    case InlineStep::numberCondition: decodeCondition(command, step); break;
    case InlineStep::caseMarker: decodeCaseMarker(list, line, true, step); break;
    case InlineStep::plainCaseMarker: decodeCaseMarker(list, line, false, step); break;
    case InlineStep::branchEnd: step.kind = StepKind::branchEnd; break;
    case InlineStep::endlessLoop: step.kind = StepKind::endlessLoop; break;
    case InlineStep::loopEnd: decodeLoopEnd(list, line, step); break;
    case InlineStep::breakForm:
      if (!command.jumpTargets.empty()) {
        step.kind = StepKind::breakForm;
        step.target = command.jumpTargets[0];
      }
      break;
    case InlineStep::database: decodeDatabaseRead(command, step); break;
    case InlineStep::databaseForm: decodeDatabaseForm(command, step); break;
    case InlineStep::breakPlain: decodeBreak(list, line, step); break;
    case InlineStep::jumpForm:
      if (!command.jumpTargets.empty()) {
        step.kind = StepKind::jump;
        step.target = command.jumpTargets[0];
      }
      break;
  }
  // A step's outcome matters only when it calls; inline steps are "next".
  return step;
}

// A line a step jumps to (the next step runs the command after it) or
// goes on at (the next step runs it): outside the list, the end step.
int32_t jumpLine(int32_t line, size_t count) {
  return line < -1 || line >= static_cast<int64_t>(count) ? static_cast<int32_t>(count) - 1 : line;
}
int32_t goOnLine(int32_t line, size_t count) {
  return line < 0 || line > static_cast<int64_t>(count) ? static_cast<int32_t>(count) : line;
}

void keepInside(Step& step, size_t count) {
  switch (step.kind) {
    case StepKind::jump:
    case StepKind::breakForm:
    case StepKind::breakPlain:
    case StepKind::countedLoopEnd:
      step.target = jumpLine(step.target, count);
      break;
    case StepKind::loopEnd:
      if (step.target != -1) step.target = jumpLine(step.target, count);
      break;
    case StepKind::conditionBound:
      step.target = jumpLine(step.target, count);
      step.target2 = jumpLine(step.target2, count);
      break;
    case StepKind::caseMarker:
    case StepKind::goOnAt:
      step.target = goOnLine(step.target, count);
      break;
    default: break;
  }
}

// Once the steps stay where they are: literal operands get their cells
// and lines become the steps they lead to.
void link(DecodedProgram& program) {
  Step* steps = program.steps.data();
  auto afterLine = [steps](int32_t line) { return steps + (line + 1); };
  for (Step& step : program.steps) {
    for (size_t k = 0; k < 3; ++k) {
      if (!step.cells[k]) step.cells[k] = &step.literals[k];
      if (step.operands[k].literal) step.operands[k].cell = &step.operands[k].value;
    }
    switch (step.kind) {
      case StepKind::jump:
      case StepKind::breakForm:
      case StepKind::breakPlain:
      case StepKind::countedLoopEnd:
        step.to = afterLine(step.target);
        break;
      case StepKind::loopEnd:
        step.to = step.target == -1 ? nullptr : afterLine(step.target);
        break;
      case StepKind::conditionBound:
        step.to = afterLine(step.target);
        step.to2 = afterLine(step.target2);
        break;
      case StepKind::caseMarker:
      case StepKind::goOnAt:
        step.to = steps + step.target;
        break;
      default: break;
    }
  }
}

std::shared_ptr<const DecodedProgram> decode(const CommandList& list) {
  auto program = std::make_shared<DecodedProgram>();
  program->tableVersion = commandTableVersion();
  program->storageGeneration = variableStorageGeneration;
  for (const auto& set : variableStore.variableSets) program->setShapes.emplace_back(set.data(), set.size());
  program->steps.reserve(list.size() + 1);
  for (size_t line = 0; line < list.size(); ++line) {
    program->steps.push_back(decodeStep(list, line));
    keepInside(program->steps.back(), list.size());
  }
  Step end;
  end.kind = StepKind::end;
  program->steps.push_back(end);
  // A condition is nearly always followed by its first case: that step is
  // then known and reached without the dispatch table.
  for (size_t line = 0; line + 1 < list.size(); ++line) {
    Step& step = program->steps[line];
    if (step.kind == StepKind::conditionPlain && program->steps[line + 1].kind == StepKind::caseMarker)
      step.kind = StepKind::conditionThenCase;
  }
  link(*program);
  return program;
}

struct KeptProgram {
  std::weak_ptr<const CommandList> list;
  std::shared_ptr<const DecodedProgram> program;
};

// Kept programs by list address; the weak reference tells a list from a
// later one at the same address. Lists that died are dropped now and then.
constexpr size_t kSweepAbove = 1024;
std::unordered_map<const CommandList*, KeptProgram> keptPrograms;
size_t sweepAt = kSweepAbove;

bool sameList(const std::weak_ptr<const CommandList>& kept, const std::shared_ptr<const CommandList>& list) {
  return !kept.owner_before(list) && !list.owner_before(kept) && !kept.expired();
}

bool upToDate(const DecodedProgram& program) {
  return program.tableVersion == commandTableVersion() && program.storageGeneration == variableStorageGeneration &&
         setsUnmoved(program);
}

void sweepDeadLists() {
  std::erase_if(keptPrograms, [](const auto& kept) { return kept.second.list.expired(); });
  sweepAt = std::max(kSweepAbove, 2 * keptPrograms.size());
}

}  // namespace

std::shared_ptr<const DecodedProgram> decodedProgramFor(const std::shared_ptr<const CommandList>& list) {
  // The list run last is usually the one asked for again.
  static KeptProgram last;
  if (last.program && sameList(last.list, list) && upToDate(*last.program)) return last.program;
  KeptProgram& kept = keptPrograms[list.get()];
  if (!kept.program || !sameList(kept.list, list) || !upToDate(*kept.program)) {
    kept.list = list;
    kept.program = decode(*list);
  }
  last = kept;
  if (keptPrograms.size() > sweepAt) sweepDeadLists();
  return last.program;
}
