#pragma once
// Where the speed-up pass keeps what it worked out for a command, shared
// by the pass that writes it and the handlers that run it.
//
// Bound operands never dangle. A literal operand is not bound at all: its
// `fastOperands` entry is null and the handler reads the command's own
// argument. A variable or self-variable cell is bound by address together
// with the `variableStorageGeneration` it was taken in; a command whose
// generation is out of date finds its cells again (currentCells). Database
// cells are never bound by address: the database forms look the cell up on
// every run, trusting what the pass found only while `databaseGeneration`
// still has the value it saw.

#include <array>
#include <cstddef>
#include <cstdint>

#include "data/database_model.h"
#include "data/event_command.h"
#include "interpreter/command_arguments.h"
#include "state/variable_store.h"

namespace boundForm {

// Variable operation 121 / 2100xx: `jumpTargets`.
inline constexpr size_t kVariableSize = 8;
inline constexpr size_t kVariableForm = 0;  // 0 unbound, 1 two operands, 2 one operand
inline constexpr size_t kVariableAssignment = 1;
inline constexpr size_t kVariableCalculation = 2;
inline constexpr size_t kVariableStamp = 6;  // 1: [7] holds the storage generation
inline constexpr size_t kVariableGeneration = 7;

// Number condition 111 / 111000 + operator: `jumpTargets`.
inline constexpr size_t kConditionSize = 13;
inline constexpr size_t kConditionBound = 0;  // 1 bound
inline constexpr size_t kConditionCount = 1;
inline constexpr size_t kConditionOperators = 2;  // operator of comparison i (from 0)
inline constexpr size_t kConditionCaseLines = 6;  // marker line of case i (from 0)
inline constexpr size_t kConditionElseLine = 10;
inline constexpr size_t kConditionStamp = 11;
inline constexpr size_t kConditionGeneration = 12;
inline constexpr int32_t kMaxBoundComparisons = 4;

// Case markers 401 / 420 / 420000: [kind, line].
inline constexpr int32_t kMarkerNext = 1;        // line: the next marker of the indent
inline constexpr int32_t kMarkerAfterBound = 2;  // line: the branch end of a bound condition

// Database forms 250100 / 250101: `jumpTargets`; `fastOperands` holds the
// data-number cell and the value cell (null: the command's own argument).
inline constexpr size_t kDatabaseSize = 10;
inline constexpr size_t kDatabasePlace = 1;  // the field's cell among the number cells
inline constexpr size_t kDatabaseOperator = 2;
inline constexpr size_t kDatabaseDirection = 3;
inline constexpr size_t kDatabaseEntryKnown = 4;
inline constexpr size_t kDatabaseSelector = 5;
inline constexpr size_t kDatabaseDefault = 6;
inline constexpr size_t kDatabaseGeneration = 7;
inline constexpr size_t kDatabaseStamp = 8;
inline constexpr size_t kDatabaseStorageGeneration = 9;

inline int32_t generationValue(uint32_t generation) { return static_cast<int32_t>(generation); }

// The cells of a command bound at `stamp` are still where they were bound.
// A form without a stamp was not made by the pass (a hand-made list) and
// is taken as it is.
inline bool cellsCurrent(const EventCommand& command, size_t stamp, size_t generation) {
  const auto& targets = command.jumpTargets;
  if (targets.size() <= generation || targets[stamp] != 1) return true;
  return targets[generation] == generationValue(variableStorageGeneration);
}

// The cells of a bound command's operands as the storage is now: while the
// stamp is current, those the pass bound; otherwise each one found again
// from its argument (`arguments`[k] for operand k) for common event
// `commonIndex`, as the pass would bind it now. So a bound command means
// the same after a load or an insertion, before the pass has run again.
// A literal operand has no cell. False when a location no longer binds.
template <size_t N>
bool currentCells(const EventCommand& command, size_t stamp, size_t generation,
                  const std::array<size_t, N>& arguments, int32_t commonIndex, std::array<int32_t*, N>& cells) {
  if (command.fastOperands.size() < N) return false;
  if (cellsCurrent(command, stamp, generation)) {
    for (size_t k = 0; k < N; ++k) cells[k] = command.fastOperands[k];
    return true;
  }
  for (size_t k = 0; k < N; ++k) {
    const int32_t code = arguments[k] < command.intArgs.size() ? command.intArgs[arguments[k]] : 0;
    cells[k] = nullptr;
    if (code < kFirstLocationCode) continue;  // a literal: no cell
    cells[k] = variableStore.resolveLocationPointer(code, commonIndex);
    if (!cells[k]) return false;
  }
  return true;
}

// The value of an operand whose cell is `cell`: the cell, else argument
// `argument`.
inline int32_t cellValue(const EventCommand& command, const int32_t* cell, size_t argument) {
  if (cell) return *cell;
  return argument < command.intArgs.size() ? command.intArgs[argument] : 0;
}

// The value of operand `k`: its bound cell, else argument `argument`.
inline int32_t operandValue(const EventCommand& command, size_t k, size_t argument) {
  const int32_t* cell = command.fastOperands[k];
  if (cell) return *cell;
  return argument < command.intArgs.size() ? command.intArgs[argument] : 0;
}

}  // namespace boundForm

// The operators of the bound database forms, in 32 bits with wrap-around.
// Unlike the general command, "/= 0" leaves the number and "%= 0" gives 1
// (kept on purpose: scripts written for the fast forms may rely on them).
// Forced inline: the dispatcher's bound read runs it on every pass.
[[gnu::always_inline]] inline void applyDatabaseFormOperator(int32_t op, int32_t& target, int32_t value) {
  const auto a = static_cast<uint32_t>(target);
  const auto b = static_cast<uint32_t>(value);
  switch (op) {
    case 0: target = value; break;
    case 1: target = static_cast<int32_t>(a + b); break;
    case 2: target = static_cast<int32_t>(a - b); break;
    case 3: target = static_cast<int32_t>(a * b); break;
    case 4:
      if (value != 0) target = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64_t{target} / value)));
      break;
    case 5: target = value == 0 ? 1 : static_cast<int32_t>(int64_t{target} % value); break;
    case 6: target = target > value ? target : value; break;
    case 7: target = target < value ? target : value; break;
    default: break;
  }
}
