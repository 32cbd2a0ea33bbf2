#pragma once
// A command list decoded for the dispatcher: one compact step per command,
// saying what the dispatcher does for it. Most steps call the command's
// handler; the commonest flow-control and variable commands are run by the
// dispatcher itself from values decoded here (their lines worked out, their
// operands read), whenever their arguments allow it. A step that cannot be
// run that way calls the handler, so both ways behave alike.
//
// Programs are made once per list and kept while the list lives; a list is
// decoded again when the command table or the variable storage changed.

#include <cstdint>
#include <memory>
#include <vector>

#include "data/event_command.h"
#include "interpreter/command_dispatcher.h"

enum class StepKind : uint8_t {
  end,             // one past the list: the script ends
  call,            // the handler, with its outcome
  skip,            // nothing
  jump,            // line := target
  variablePlain,   // the usual 121 on variable-set cells and literals
  variableBound,   // a bound 121 (bound_forms.h)
  variableForm,    // 2100xx
  conditionPlain,  // 111 with one comparison of variable-set cells and literals
  conditionBound,  // a bound condition of one comparison
  caseMarker,      // compare with the branch number, else go on at target
  goOnAt,          // line := target - 1 (a marker after a bound condition)
  branchEnd,
  endlessLoop,     // 170
  loopEnd,         // 498: target is the loop command, -1 none
  countedLoopEnd,  // 498001: target is the loop command
  breakForm,       // 171000
};

// An operand of an inline step: a literal (value) or a variable-set cell
// (set, index) found at run time.
struct StepOperand {
  bool literal = true;
  int32_t value = 0;
  uint32_t set = 0;
  uint32_t index = 0;
};

struct Step {
  StepKind kind = StepKind::skip;
  CommandOutcome outcome = CommandOutcome::next;
  uint8_t slot = 0;  // branch slot of the command's indent
  int32_t op = 0;    // operator, or form of a bound variable operation
  int32_t op2 = 0;   // assignment / calculation operators
  int32_t op3 = 0;
  int32_t target = 0;
  int32_t target2 = 0;
  uint32_t options = 0;
  int32_t* cells[3] = {nullptr, nullptr, nullptr};  // bound cells; literals point at `literals`
  int32_t literals[3] = {0, 0, 0};
  StepOperand operands[3];
  CommandHandler handler = nullptr;
  const EventCommand* command = nullptr;
};

// One step per command and one more past the end. Every line a step goes
// to lies within the steps: lines outside the list become the end step.
struct DecodedProgram {
  std::vector<Step> steps;
  uint32_t tableVersion = 0;
  uint32_t storageGeneration = 0;
};

// The program of `list`, decoded now or taken from the programs kept.
std::shared_ptr<const DecodedProgram> decodedProgramFor(const std::shared_ptr<const CommandList>& list);
