// Loops (170 endless, 179 counted, 498 loop end), break 171, continue 176,
// runs of comments, labels 212 and jumps 213, with their fast forms.

#include <cstddef>
#include <string>
#include <vector>

#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/command_families.h"
#include "interpreter/flow_control.h"
#include "interpreter/label_search.h"
#include "media/control_code_expansion.h"

namespace {

// Subtracts in unsigned arithmetic so the lowest int32 value wraps instead of overflowing. A count
// of 3 stores counter 2: the body runs, loop end goes back at 2 and at 1 and pops at 0, so there
// are three passes.
int32_t minusOne(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) - 1u); }

// loopIndents and loopCounters are parallel stacks: each push and pop touches both, and their back
// entries describe the innermost loop.
void pushLoop(EventInterpreter& interpreter, int32_t indent, int32_t passes) {
  interpreter.loopIndents.push_back(indent);
  interpreter.loopCounters.push_back(passes);
}

void popLoop(EventInterpreter& interpreter) {
  if (!interpreter.loopIndents.empty()) interpreter.loopIndents.pop_back();
  if (!interpreter.loopCounters.empty()) interpreter.loopCounters.pop_back();
}

bool innermostCounterAboveZero(const EventInterpreter& interpreter) {
  return !interpreter.loopCounters.empty() && interpreter.loopCounters.back() > 0;
}

// Jumps back to the nearest earlier command of this indent (the loop
// command), so the body runs again; nothing when there is none.
void backToLoopCommand(EventInterpreter& interpreter, int32_t indent) {
  const CommandList& list = *interpreter.commandList;
  // Searches back from the line before the current one; the first command at the given indent
  // wins.
  for (int32_t at = interpreter.line - 1; at >= 0; --at) {
    if (list[static_cast<size_t>(at)].indent == indent) {
      interpreter.line = at;
      return;
    }
  }
}

bool hasTargets(const EventCommand& command, size_t count) { return command.jumpTargets.size() >= count; }

bool endlessLoop(EventInterpreter& interpreter) {
  // Endless loops still count down: loopEnd takes one pass off each time and pops the loop when
  // the counter reaches 0.
  pushLoop(interpreter, interpreter.currentCommand->indent, kEndlessLoopPasses);
  return true;
}

// The count is read twice: a random source decides the passes with its
// first value and whether the body runs at all with its second.
bool countedLoop(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  pushLoop(interpreter, command.indent, minusOne(resolveArgument(interpreter, argumentAt(command, 1))));
  // A count of 0 or less leaves the loop at once: breakLoop moves to the matching loop end and
  // pops the loop just pushed.
  if (resolveArgument(interpreter, argumentAt(command, 1)) <= 0) breakLoop(interpreter);
  return true;
}

bool loopEnd(EventInterpreter& interpreter) {
  // The loop end's own indent, not the stack, picks the loop command to go back to.
  if (innermostCounterAboveZero(interpreter)) {
    interpreter.loopCounters.back() -= 1;
    backToLoopCommand(interpreter, interpreter.currentCommand->indent);
  } else {
    popLoop(interpreter);
  }
  return true;
}

bool continueLoop(EventInterpreter& interpreter) {
  // On the last pass (counter 0 or below) continue acts as break; otherwise it takes one pass off
  // and goes back to the innermost loop's command, as a loop end does. With no loop open it does
  // nothing.
  if (!interpreter.loopCounters.empty() && interpreter.loopCounters.back() <= 0) {
    breakLoop(interpreter);
  } else if (!interpreter.loopIndents.empty()) {
    if (!interpreter.loopCounters.empty()) interpreter.loopCounters.back() -= 1;
    backToLoopCommand(interpreter, interpreter.loopIndents.back());
  }
  return true;
}

bool breakCommand(EventInterpreter& interpreter) {
  breakLoop(interpreter);
  return true;
}

// --- Fast forms

// Unlike the general loop end, which gives up after 2,000,000,000 passes,
// the fast end of an endless loop never runs out: kept on purpose, as
// games made for the fast forms may loop on.
bool endlessLoopEndFast(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  // Without a precomputed target the plain loop end runs; with one, the counter is left alone and
  // the jump is taken every time.
  if (!hasTargets(command, 1)) return loopEnd(interpreter);
  interpreter.line = command.jumpTargets[0];
  return true;
}

bool countedLoopEndFast(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  if (!hasTargets(command, 1)) return loopEnd(interpreter);
  if (innermostCounterAboveZero(interpreter)) {
    interpreter.loopCounters.back() -= 1;
    interpreter.line = command.jumpTargets[0];
  } else {
    popLoop(interpreter);
  }
  return true;
}

bool continueFast(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  // Two targets are needed: the first for another pass, the second for where to go once the loop
  // is popped.
  if (!hasTargets(command, 2)) return continueLoop(interpreter);
  if (innermostCounterAboveZero(interpreter)) {
    interpreter.loopCounters.back() -= 1;
    interpreter.line = command.jumpTargets[0];
  } else {
    popLoop(interpreter);
    interpreter.line = command.jumpTargets[1];
  }
  return true;
}

bool breakFast(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  if (!hasTargets(command, 1)) return breakCommand(interpreter);
  // Pops the innermost loop and jumps to the stored line, without the forward search that
  // breakLoop makes.
  popLoop(interpreter);
  interpreter.line = command.jumpTargets[0];
  return true;
}

bool zeroLoopFast(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  // With a target, this loop start pushes no loop and only jumps; without one it acts as command
  // 179.
  if (!hasTargets(command, 1)) return countedLoop(interpreter);
  interpreter.line = command.jumpTargets[0];
  return true;
}

bool commentRunFast(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  // Without a target it does nothing, like a plain comment.
  if (hasTargets(command, 1)) interpreter.line = command.jumpTargets[0];
  return true;
}

// --- Labels

std::string expandedLabel(const EventInterpreter& interpreter, const EventCommand& command) {
  return expandControlCodes(textAt(command, 0), interpreter.mapEventId, interpreter.commonEventIndex,
                            interpreter.mapId, false);
}

bool searchLabel(EventInterpreter& interpreter) {
  // Both the wanted text and each label's text are expanded, so labels match by their expanded
  // text.
  const LabelJump jump = findLabelJump(
      *interpreter.commandList, static_cast<size_t>(interpreter.line),
      expandedLabel(interpreter, *interpreter.currentCommand),
      [&interpreter](const EventCommand& command) { return expandedLabel(interpreter, command); });
  // No matching label: the loop stacks and the line stay as they are.
  if (jump.target < 0) return true;
  for (const LoopOperation& operation : jump.operations) {
    if (operation.close) {
      popLoop(interpreter);
    } else {
      // A reopened counted loop gets counter 0, so its next loop end pops it; an endless one gets
      // the full pass count again.
      pushLoop(interpreter, operation.indent, operation.counted ? 0 : kEndlessLoopPasses);
    }
  }
  interpreter.line = jump.target;
  return true;
}

}  // namespace

void breakLoop(EventInterpreter& interpreter) {
  // Looks forward from the line after the current one for a loop end at the innermost loop's
  // indent; when none is found, the loop stays open and the line is unchanged.
  if (interpreter.loopIndents.empty()) return;
  const int32_t indent = interpreter.loopIndents.back();
  const CommandList& list = *interpreter.commandList;
  // The last command (the end of the list) is never a loop end.
  for (size_t at = static_cast<size_t>(interpreter.line) + 1; at + 1 < list.size(); ++at) {
    if (isLoopEndCode(list[at].commandCode()) && list[at].indent == indent) {
      popLoop(interpreter);
      interpreter.line = static_cast<int32_t>(at);
      return;
    }
  }
}

bool cmdJumpToLabel(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const auto& targets = command.jumpTargets;
  if (targets.size() < 3 || targets[0] != 1) return searchLabel(interpreter);
  const auto operations = static_cast<size_t>(targets[2] < 0 ? 0 : targets[2]);
  // A negative count reads as 0; a list too short for its count falls back to the search.
  if (targets.size() < 3 + 2 * operations) return searchLabel(interpreter);
  for (size_t i = 0; i < operations; ++i) {
    const int32_t indent = targets[3 + 2 * i];
    if (indent == -1) {
      popLoop(interpreter);
    } else {
      pushLoop(interpreter, indent, targets[4 + 2 * i]);
    }
  }
  interpreter.line = targets[1];
  return true;
}

void registerLoopCommands() {
  registerCommand(170, endlessLoop, CommandOutcome::next, InlineStep::endlessLoop);
  registerCommand(179, countedLoop, CommandOutcome::next);
  registerCommand(498, loopEnd, CommandOutcome::next, InlineStep::loopEnd);
  registerCommand(171, breakCommand, CommandOutcome::next, InlineStep::breakPlain);
  registerCommand(176, continueLoop, CommandOutcome::next);
  registerCommand(213, cmdJumpToLabel, CommandOutcome::next);
  // 103 (comment) and 212 (label) do nothing.
  registerCommand(103000, commentRunFast, CommandOutcome::next, InlineStep::jumpForm);
  registerCommand(498000, endlessLoopEndFast, CommandOutcome::next, InlineStep::loopEnd);
  registerCommand(498001, countedLoopEndFast, CommandOutcome::next, InlineStep::loopEnd);
  registerCommand(176000, continueFast, CommandOutcome::next);
  registerCommand(171000, breakFast, CommandOutcome::next, InlineStep::breakForm);
  registerCommand(179000, zeroLoopFast, CommandOutcome::next, InlineStep::jumpForm);
}
