#pragma once
// Common events with a parallel trigger run beside the main interpreter,
// each in an interpreter of its own while its trigger allows: kind 2 while
// its condition holds, kind 3 always. The running map keeps the list of
// entries; the frame body runs them after the main interpreter.

#include <cstdint>
#include <vector>

#include "interpreter/event_interpreter.h"

// One parallel common event of the running map with its interpreter.
struct ParallelCommonEntry {
  int32_t commonEvent = 0;
  std::vector<EventInterpreter> interpreters;  // empty or one
};

// Gives the entry an interpreter when its trigger allows one now, or drops
// it (a running script is cut off where it is). A kept one goes on running.
void refreshParallelCommon(ParallelCommonEntry& entry);

// Map set-up: an empty list gets one refreshed entry per common event with
// a parallel trigger, in index order. A list that has entries stays as it
// is: it lives across map changes.
void addParallelCommonEntries(std::vector<ParallelCommonEntry>& entries);

// One frame of the parallel common events, in list order: an idle
// interpreter starts its common event from the top, then runs.
void runParallelCommonEvents(std::vector<ParallelCommonEntry>& entries, int32_t mapId);
