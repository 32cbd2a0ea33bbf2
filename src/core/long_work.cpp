#include "core/long_work.h"

#include "platform/attention.h"

namespace {
LongWorkStopCheck longWorkStopCheck = nullptr;
}  // namespace

void setLongWorkStopCheck(LongWorkStopCheck check) { longWorkStopCheck = check; }

bool longWorkMustStop() {
  if (!kitAttentionRaised()) [[likely]]
    return false;
  return longWorkStopCheck != nullptr && longWorkStopCheck();
}
