// Number and string conditions, the branch-case markers and the branch end.

#include <cstddef>

#include "core/text_helpers.h"
#include "interpreter/bound_forms.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/command_families.h"
#include "interpreter/flow_control.h"
#include "media/control_code_expansion.h"

namespace {

// The slot a condition and its case markers share, picked by the current command's indent: a
// general condition stores the number of the comparison that held, 0 for none, and a marker
// compares its argument 1 with it.
int32_t& branchOf(EventInterpreter& interpreter) {
  return interpreter.branchState[branchSlot(interpreter.currentCommand->indent)];
}

// To go on at `line`: the dispatcher's next step executes that command.
void goOnAt(EventInterpreter& interpreter, int32_t line) {
  interpreter.line = static_cast<int32_t>(static_cast<uint32_t>(line) - 1u);
}

// Needs at least 11 jumpTargets (through the else line), entry 0 set to 1 and two fastOperands per
// comparison; with only 11 or 12 entries there is no stamp, and cellsCurrent takes the cells as
// current.
bool hasBoundCondition(const EventCommand& command, int32_t comparisons) {
  return command.jumpTargets.size() > boundForm::kConditionElseLine && command.jumpTargets[0] == 1 &&
         command.fastOperands.size() >= static_cast<size_t>(comparisons) * 2;
}

// The two values of comparison i (from 0): the bound cells, or the
// command's own literal. Cells of an older variable storage are not used:
// the operands are then read as the general form reads them, and the
// condition still jumps as bound, because its markers expect that.
void comparisonValues(EventInterpreter& interpreter, const EventCommand& command, size_t i, bool current,
                      int32_t& left, int32_t& right) {
  // Comparison i keeps its left code at argument 3i+2 and its right at 3i+3, so i = 1 uses 5 and
  // 6.
  const size_t leftArgument = 3 * i + 2, rightArgument = 3 * i + 3;
  if (current) {
    left = boundForm::operandValue(command, 2 * i, leftArgument);
    right = boundForm::operandValue(command, 2 * i + 1, rightArgument);
    return;
  }
  left = resolveArgument(interpreter, argumentAt(command, leftArgument));
  right = argumentAt(command, rightArgument);
  // A null right cell marks a literal, so the right side is resolved only where the pass had bound
  // a cell; the left is always resolved.
  if (command.fastOperands[2 * i + 1]) right = resolveArgument(interpreter, right);
}

// The bound form: straight to the body of the first case that holds, or
// to the else marker or branch end.
void runBoundCondition(EventInterpreter& interpreter, int32_t comparisons, int32_t singleOperator) {
  using namespace boundForm;
  const EventCommand& command = *interpreter.currentCommand;
  const bool current = cellsCurrent(command, kConditionStamp, kConditionGeneration);
  // Set before the jump: the markers met after a bound case body (kMarkerAfterBound) only send
  // control on to the branch end.
  branchOf(interpreter) = kEnteredBranch;
  for (size_t i = 0; i < static_cast<size_t>(comparisons); ++i) {
    const int32_t op = singleOperator >= 0 ? singleOperator : command.jumpTargets[kConditionOperators + i];
    int32_t left = 0, right = 0;
    comparisonValues(interpreter, command, i, current, left, right);
    if (compareNumbers(op, left, right)) {
      // The stored line is that case's marker, so the dispatcher resumes at the body right after
      // it.
      interpreter.line = command.jumpTargets[kConditionCaseLines + i];
      return;
    }
  }
  // No comparison held, or there were none: on after the else line.
  interpreter.line = command.jumpTargets[kConditionElseLine];
}

bool numberConditionGeneral(EventInterpreter& interpreter, int32_t comparisons) {
  const EventCommand& command = *interpreter.currentCommand;
  int32_t result = 0;
  for (int32_t i = 1; i <= comparisons; ++i) {
    const auto at = static_cast<size_t>(3 * i);
    // Comparison i (from 1) has its flags at 3i+1: the low four bits pick the operator, and bit
    // 0x10 keeps the right argument a literal.
    const int32_t flags = argumentAt(command, at + 1);
    const int32_t left = resolveArgument(interpreter, argumentAt(command, at - 1));
    const int32_t rightArgument = argumentAt(command, at);
    const int32_t right = (flags & 0x10) ? rightArgument : resolveArgument(interpreter, rightArgument);
    if (compareNumbers(flags & 0x0F, left, right)) {
      result = i;
      break;
    }
  }
  branchOf(interpreter) = result;
  return true;
}

bool singleComparison(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  if (!hasBoundCondition(command, 1)) return numberConditionGeneral(interpreter, 1);
  // Argument 0 holds the code, so 111003 compares with operator 3.
  runBoundCondition(interpreter, 1, command.intArgs[0] - 111000);
  return true;
}

bool stringMatches(int32_t op, const std::string& left, const std::string& right) {
  switch (op) {
    case 0: return left == right;
    case 1: return left != right;
    // Operator 2 holds wherever findSkippingBlocks finds right in left, 3 only when it finds it at
    // position 0.
    case 2: return findSkippingBlocks(left, right, 0) >= 0;
    case 3: return findSkippingBlocks(left, right, 0) == 0;
    default: return false;
  }
}

// 402 and 421, and 401 and 420 without lines.
bool caseMatchesOrSkip(EventInterpreter& interpreter) {
  int32_t& branch = branchOf(interpreter);
  if (branch == argumentAt(*interpreter.currentCommand, 1)) {
    branch = kEnteredBranch;
    return true;
  }
  return skipToNextBranch(interpreter);
}

// 401 and 420: with lines, the next marker is known; after a bound
// condition the marker only closes an entered branch.
bool precomputedCase(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const auto& targets = command.jumpTargets;
  if (targets.size() < 2) return caseMatchesOrSkip(interpreter);
  // After a bound condition the marker is reached from the end of the body above it, so it goes to
  // the branch end in targets[1].
  if (targets[0] == 2) {
    goOnAt(interpreter, targets[1]);
    return true;
  }
  int32_t& branch = branchOf(interpreter);
  if (branch == argumentAt(command, 1)) {
    branch = kEnteredBranch;
  } else {
    // A miss goes straight to the next marker at targets[1] instead of scanning the lines between.
    goOnAt(interpreter, targets[1]);
  }
  return true;
}

bool branchEnd(EventInterpreter& interpreter) {
  branchOf(interpreter) = kEnteredBranch;
  return true;
}

}  // namespace

bool cmdNumberCondition(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t comparisons = argumentAt(command, 1) & 0x0F;
  // At most four comparisons can be bound, as jumpTargets holds four operators and four case
  // lines; other counts and unbound commands take the general path.
  if (!command.jumpTargets.empty() && hasBoundCondition(command, comparisons) && comparisons <= 4) {
    runBoundCondition(interpreter, comparisons, -1);
    return true;
  }
  return numberConditionGeneral(interpreter, comparisons);
}

bool cmdStringCondition(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t comparisons = argumentAt(command, 1) & 0x0F;
  int32_t result = 0;
  for (int32_t i = 1; i <= comparisons; ++i) {
    // Flags of comparison i sit at argument 1+i: the low 24 bits are the left code, bits 24 to 27
    // nonzero make the right side a code at argument 1+comparisons+i instead of text i-1, and bits
    // 28 to 31 are the operator.
    const auto flags = static_cast<uint32_t>(argumentAt(command, static_cast<size_t>(1 + i)));
    const std::string left = resolveStringArgument(interpreter, static_cast<int32_t>(flags & 0xFFFFFF));
    std::string right = ((flags >> 24) & 0x0F) != 0
                            ? resolveStringArgument(interpreter, argumentAt(command, static_cast<size_t>(1 + comparisons + i)))
                            : textAt(command, static_cast<size_t>(i - 1));
    right = expandControlCodes(std::move(right), interpreter.mapEventId, interpreter.commonEventIndex, interpreter.mapId,
                               false);
    if (stringMatches(static_cast<int32_t>((flags >> 28) & 0x0F), left, right)) {
      result = i;
      break;
    }
  }
  branchOf(interpreter) = result;
  return true;
}

bool skipToNextBranch(EventInterpreter& interpreter) {
  const CommandList& list = *interpreter.commandList;
  const int8_t indent = interpreter.currentCommand->indent;
  size_t at = static_cast<size_t>(interpreter.line) + 1;
  while (at < list.size() && list[at].indent != indent) ++at;
  // With no marker left the script ends.
  interpreter.line = static_cast<int32_t>(at) - 1;
  return true;
}

void registerBranchCommands() {
  registerCommand(111, cmdNumberCondition, CommandOutcome::next, InlineStep::numberCondition);
  // The seven codes 111000 to 111006 share singleComparison, which takes the operator from the
  // code.
  for (int32_t op = 0; op <= 6; ++op)
    registerCommand(111000 + op, singleComparison, CommandOutcome::next, InlineStep::numberCondition);
  registerCommand(112, cmdStringCondition, CommandOutcome::next);
  registerCommand(401, precomputedCase, CommandOutcome::next, InlineStep::caseMarker);
  registerCommand(420, precomputedCase, CommandOutcome::next, InlineStep::caseMarker);
  registerCommand(420000, precomputedCase, CommandOutcome::next, InlineStep::caseMarker);
  registerCommand(402, caseMatchesOrSkip, CommandOutcome::next, InlineStep::plainCaseMarker);
  registerCommand(421, caseMatchesOrSkip, CommandOutcome::next, InlineStep::plainCaseMarker);
  registerCommand(499, branchEnd, CommandOutcome::next, InlineStep::branchEnd);
}
