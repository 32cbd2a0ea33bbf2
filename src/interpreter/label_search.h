#pragma once
// The label a jump command goes to, and what the jump does to the loop
// stacks on the way, found by one scan of the list. The run-time jump and
// the speed-up pass share it; they differ only in how a label's text is
// read (expanded or as written).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/event_command.h"

// The counter of an endless loop: it ends after this many passes.
inline constexpr int32_t kEndlessLoopPasses = 2'000'000'000;

// A change to the loop stacks that a jump makes: close (pop) or open.
struct LoopOperation {
  bool close = false;
  int32_t indent = 0;
  bool counted = false;
};

struct LabelJump {
  int32_t target = -1;  // the label's line; -1 none
  std::vector<LoopOperation> operations;  // in the order they apply
};

using LabelTextOf = std::function<std::string(const EventCommand&)>;

// Labels in front of the jump win over labels after it; among those in
// front, the first in the list. The loops between label and jump are
// closed or reopened so the stacks match the label's place.
LabelJump findLabelJump(const CommandList& list, size_t jumpLine, const std::string& wanted,
                        const LabelTextOf& textOf);

bool isLoopEndCode(int32_t code);
bool isLoopStartCode(int32_t code);
