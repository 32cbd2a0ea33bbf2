/*
 * Finds a jump's label in one pass. Before the jump line it keeps a stack of open loops and, from
 * the first matching label on, records each loop start or end crossed between label and jump.
 * Failing that, it scans past the jump and returns at the first match. Operations come out in the
 * order they are applied at the jump.
 */
#include "interpreter/label_search.h"

namespace {

constexpr int32_t kLabel = 212;

// A loop seen in front of the jump and not yet closed; counted is false only for code 170.
struct OpenLoop {
  int32_t indent = 0;
  bool counted = false;
};

}  // namespace

bool isLoopEndCode(int32_t code) { return code == 498 || (code >= 498000 && code <= 498999); }
bool isLoopStartCode(int32_t code) { return code == 170 || code == 179 || code == 179000; }

LabelJump findLabelJump(const CommandList& list, size_t jumpLine, const std::string& wanted,
                        const LabelTextOf& textOf) {
  LabelJump jump;
  std::vector<OpenLoop> open;
  for (size_t at = 0; at < jumpLine && at < list.size(); ++at) {
    const EventCommand& command = list[at];
    const int32_t code = command.commandCode();
    if (isLoopStartCode(code)) {
      open.push_back({command.indent, code != 170});
      // Put in front so the loop nearest the jump is undone first.
      if (jump.target >= 0) jump.operations.insert(jump.operations.begin(), LoopOperation{true, 0, false});
    } else if (isLoopEndCode(code)) {
      if (open.empty()) continue;
      const OpenLoop closed = open.back();
      open.pop_back();
      if (jump.target >= 0)
        jump.operations.insert(jump.operations.begin(), LoopOperation{false, closed.indent, closed.counted});
    } else if (code == kLabel && jump.target < 0 && textOf(command) == wanted) {
      jump.target = static_cast<int32_t>(at);
    }
  }
  if (jump.target >= 0) return jump;
  for (size_t at = jumpLine + 1; at < list.size(); ++at) {
    const EventCommand& command = list[at];
    const int32_t code = command.commandCode();
    if (isLoopStartCode(code)) {
      jump.operations.push_back({false, command.indent, code != 170});
    } else if (isLoopEndCode(code)) {
      jump.operations.push_back({true, 0, false});
    } else if (code == kLabel && textOf(command) == wanted) {
      jump.target = static_cast<int32_t>(at);
      return jump;
    }
  }
  jump.operations.clear();
  return jump;
}
