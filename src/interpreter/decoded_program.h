#pragma once
// A command list decoded for the dispatcher: one compact step per command,
// saying what the dispatcher does for it. Most steps call the command's
// handler; the commonest flow-control and variable commands are run by the
// dispatcher itself from values decoded here (their lines worked out, their
// operands read), whenever their arguments allow it. A step that cannot be
// run that way calls the handler, so both ways behave alike.
//
// Programs are made once per list and kept while the list lives; a list is
// decoded again when the command table or the variable storage changed, or
// a variable set moved or changed size.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "data/database_model.h"
#include "data/event_command.h"
#include "interpreter/command_dispatcher.h"
#include "state/variable_store.h"

enum class StepKind : uint8_t {
  end,             // one past the list: the script ends
  call,            // the handler, with its outcome
  skip,            // nothing
  jump,            // line := target
  variablePlain,   // the usual 121 on variable-set cells and literals
  variableBound,   // a bound 121 (bound_forms.h)
  variableForm,    // 2100xx
  formSum,         // 210000: d := a + b
  formAddSum,      // 210010: d += a + b
  remainderPlain,  // the usual 121 "%=" by a constant: dest := dest rem divisor
  remainderBound,  // a bound 121 "%=" by a constant
  conditionPlain,  // 111 with one comparison of variable-set cells and literals
  conditionBound,  // a bound condition of one comparison
  caseMarker,      // compare with the branch number, else go on at target
  goOnAt,          // line := target - 1 (a marker after a bound condition)
  branchEnd,
  endlessLoop,     // 170
  loopEnd,         // 498: target is the loop command, -1 none
  countedLoopEnd,  // 498001: target is the loop command
  breakForm,       // 171000
  databaseRead,    // the usual 250 read of a number cell into a variable
  databaseBoundRead,  // 250101
  breakPlain,      // 171 inside the loop it was written in: target is that loop's end
  conditionThenCase,  // conditionPlain whose next step is a caseMarker
  // variablePlain with one pair of operators and results not limited to
  // ±999,999: the operators are known, so no switch runs.
  setSum,          // "=" a + b
  setProduct,      // "=" a × b
  setRemainder,    // "=" a % b
  addSum,          // "+=" a + b
  subtractSum,     // "-=" a + b
};
inline constexpr size_t kStepKindCount = static_cast<size_t>(StepKind::subtractSum) + 1;

// The largest data number a database cell's code can carry; the database
// command refuses larger ones.
inline constexpr int32_t kLastDataInCellCode = 9999;

// An operand of an inline step: a literal (value) or a variable-set cell,
// found when the list is decoded. A program is decoded again as soon as a
// variable set moved or changed size (setShapes), so the cell is always
// the one the general steps would find. Once the program is complete a
// literal's cell is its own value, so a step reads either kind alike.
struct StepOperand {
  bool literal = true;
  int32_t value = 0;
  int32_t* cell = nullptr;
};

// A divisor known when the list is decoded: the remainder by it is a
// multiplication instead of a division (exact for every 32-bit dividend).
struct ConstantDivisor {
  uint64_t magic = 0;
  uint32_t magnitude = 0;  // |divisor|; 0 for the divisors 0 and -1, whose remainder is 0
};

// Operators 0-5 of a number condition as the relations (1 <, 2 =, 4 >)
// under which they hold; operator 6 (bit test) and others as 0.
inline uint8_t relationsOf(int32_t op) {
  constexpr uint8_t kRelations[] = {4, 6, 2, 3, 1, 5};
  return op >= 0 && op <= 5 ? kRelations[op] : 0;
}
inline bool holds(uint8_t relations, int32_t op, int32_t left, int32_t right) {
  if (relations == 0) return op == 6 && (left & right) == right;
  const unsigned relation = left < right ? 1u : left == right ? 2u : 4u;
  return (relation & relations) != 0;
}

inline ConstantDivisor constantDivisor(int32_t divisor) {
  if (divisor == 0 || divisor == -1) return {};
  const uint32_t magnitude = divisor < 0 ? 0u - static_cast<uint32_t>(divisor) : static_cast<uint32_t>(divisor);
  return {UINT64_MAX / magnitude + 1, magnitude};
}

// The remainder of `value` by the divisor, truncated toward zero as the
// remainder operators do.
inline int32_t remainderBy(const ConstantDivisor& divisor, int32_t value) {
  if (divisor.magnitude == 0) return 0;
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  const uint64_t fraction = divisor.magic * magnitude;
  const auto remainder = static_cast<uint32_t>((static_cast<unsigned __int128>(fraction) * divisor.magnitude) >> 64);
  return value < 0 ? static_cast<int32_t>(0u - remainder) : static_cast<int32_t>(remainder);
}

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
  // Bound cells; a literal operand's cell is its entry of `literals`.
  int32_t* cells[3] = {nullptr, nullptr, nullptr};
  int32_t literals[3] = {0, 0, 0};
  // The steps that `target` and `target2` lead to (linked once the
  // program is complete).
  const Step* to = nullptr;
  const Step* to2 = nullptr;
  uint8_t relations = 0;  // conditions: which of <, =, > make the operator hold
  bool readsVariable = false;  // plain conditions: an operand is a variable
  StepOperand operands[3];
  CommandHandler handler = nullptr;
  const EventCommand* command = nullptr;
  ConstantDivisor divisor;
  // Database reads: the database the selector names, the type, the field
  // (a bound read: the field's place among the number cells) and, for a
  // bound read, the database generation the pass saw.
  Database* database = nullptr;
  int32_t databaseType = 0;
  int32_t databaseField = 0;
  uint32_t databaseGeneration = 0;
};

// One step per command and one more past the end. Every line a step goes
// to lies within the steps: lines outside the list become the end step.
struct DecodedProgram {
  std::vector<Step> steps;
  uint32_t tableVersion = 0;
  uint32_t storageGeneration = 0;
  // Where each variable set's cells lay, and how many, when decoded.
  std::vector<std::pair<const int32_t*, size_t>> setShapes;
};

// The variable sets are where and as large as when `program` was decoded:
// its operand cells are still theirs.
inline bool setsUnmoved(const DecodedProgram& program) {
  const auto& sets = variableStore.variableSets;
  if (sets.size() != program.setShapes.size()) return false;
  for (size_t k = 0; k < sets.size(); ++k)
    if (sets[k].data() != program.setShapes[k].first || sets[k].size() != program.setShapes[k].second) return false;
  return true;
}

// The program of `list`, decoded now or taken from the programs kept.
std::shared_ptr<const DecodedProgram> decodedProgramFor(const std::shared_ptr<const CommandList>& list);
