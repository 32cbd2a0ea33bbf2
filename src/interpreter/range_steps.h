#pragma once
// Commands that act on a range of destinations (variables, pictures) count
// each destination past the first as a step of the frame, so a range of
// billions, or a huge range run in a loop, meets the frame's step limit
// instead of holding the frame for minutes.

#include <algorithm>
#include <cstdint>

#include "interpreter/command_dispatcher.h"
#include "interpreter/script_watch.h"
#include "state/screen_state.h"

// Counts one further destination; true when the frame's budget is spent
// and the command should stop there (the run loop then reports the limit
// and pauses the script). A destination may be slow (a picture read from
// a file), so the frame's time bound and a close are looked at too.
inline bool rangeStepBudgetSpent() {
  lookAtScriptWatch();
  return ++screenState.frameCommandSteps >= kFrameStepLimit;
}

// The same for a whole range of `count` destinations (at least 1) at once:
// how many of them, from the first, the budget lets the command act on.
// The steps are counted as rangeStepBudgetSpent would count them one by one.
inline int64_t rangeDestinationsWithinBudget(int64_t count) {
  int32_t& steps = screenState.frameCommandSteps;
  const int64_t further = std::max<int64_t>(0, int64_t{kFrameStepLimit} - steps - 1);
  if (count - 1 <= further) {
    steps += static_cast<int32_t>(count - 1);
    return count;
  }
  steps = kFrameStepLimit;
  return further + 1;
}
