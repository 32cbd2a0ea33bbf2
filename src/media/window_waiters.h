#pragma once
// How the message and choice windows let go of the script that waits for
// them. The script's record belongs to the interpreter above this folder,
// which fills these entries at start-up; the windows only ever hand over
// the pointer the request holds, and a null pointer (the script went away
// or was reset meanwhile) releases nobody.

#include <cstdint>

struct EventInterpreter;

struct WindowWaiterLinks {
  // Clears the script's message wait.
  void (*releaseWaiter)(EventInterpreter& waiter) = nullptr;
  // Writes the choice's result into branch slot `slot` and clears the
  // message wait; a slot outside the branch state writes nothing.
  void (*deliverChoiceResult)(EventInterpreter& waiter, int32_t slot, int32_t value) = nullptr;
};

extern WindowWaiterLinks windowWaiterLinks;

void releaseWindowWaiter(EventInterpreter* waiter);
void deliverWindowChoice(EventInterpreter* waiter, int32_t slot, int32_t value);
