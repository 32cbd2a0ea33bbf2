/*
 * Holds one installed stop check, which is asked only while the platform's attention flag is
 * raised.
 */
#include "core/long_work.h"

#include "platform/attention.h"

namespace {
LongWorkStopCheck longWorkStopCheck = nullptr;
}  // namespace

LongWorkStopCheck setLongWorkStopCheck(LongWorkStopCheck check) {
  const LongWorkStopCheck before = longWorkStopCheck;
  longWorkStopCheck = check;
  return before;
}

bool longWorkMustStop() {
  if (!kitAttentionRaised()) [[likely]]
    return false;
  // With no check installed, work never stops.
  return longWorkStopCheck != nullptr && longWorkStopCheck();
}
