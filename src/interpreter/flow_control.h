#pragma once
// Structure of event scripts: conditions store a branch number per indent
// level, the case markers that follow at that indent compare with it, and
// loops keep two stacks in the interpreter. Labels are found by their
// text. The speed-up pass writes faster forms of these commands that carry
// pre-computed lines (`jumpTargets`) and bound cells (`fastOperands`);
// both forms behave alike. A fast form without its lines (not written by
// the pass) runs as its general form.

#include <cstddef>
#include <cstdint>

#include "data/event_command.h"

struct EventInterpreter;

// Number comparison operators: 0 >, 1 >=, 2 =, 3 <=, 4 <, 5 !=, 6 all bits
// of right set in left; others never hold.
inline bool compareNumbers(int32_t op, int32_t left, int32_t right) {
  switch (op) {
    case 0: return left > right;
    case 1: return left >= right;
    case 2: return left == right;
    case 3: return left <= right;
    case 4: return left < right;
    case 5: return left != right;
    case 6: return (left & right) == right;
    default: return false;
  }
}

// Option of the number condition: the right side is the number as written,
// never a location.
inline constexpr int32_t kConditionLiteralRight = 0x10;

// The branch slot's value once a branch of its condition has been entered.
inline constexpr int32_t kEnteredBranch = -100;

// The next line of `line`'s indent after it, or the list's size.
inline size_t nextOfIndent(const CommandList& list, size_t line) {
  size_t next = line + 1;
  while (next < list.size() && list[next].indent != list[line].indent) ++next;
  return next;
}

bool cmdNumberCondition(EventInterpreter& interpreter);
bool cmdStringCondition(EventInterpreter& interpreter);
// The next command executed is the next one of the current command's
// indent (the end of the list when there is none).
bool skipToNextBranch(EventInterpreter& interpreter);
// Leaves the innermost loop.
void breakLoop(EventInterpreter& interpreter);
bool cmdJumpToLabel(EventInterpreter& interpreter);

// The branch slot of a command's indent; indents are signed bytes in the
// data, and a negative one must still name a slot.
inline size_t branchSlot(int8_t indent) { return static_cast<uint8_t>(indent); }
