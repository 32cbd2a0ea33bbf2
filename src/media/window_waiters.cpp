/*
 * Passes a window's release or choice result to the installed interpreter hooks; a null waiter or
 * an unset hook does nothing.
 */
#include "media/window_waiters.h"

WindowWaiterLinks windowWaiterLinks;

void releaseWindowWaiter(EventInterpreter* waiter) {
  if (waiter && windowWaiterLinks.releaseWaiter) windowWaiterLinks.releaseWaiter(*waiter);
}

void deliverWindowChoice(EventInterpreter* waiter, int32_t slot, int32_t value) {
  if (waiter && windowWaiterLinks.deliverChoiceResult) windowWaiterLinks.deliverChoiceResult(*waiter, slot, value);
}
