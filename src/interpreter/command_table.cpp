#include "interpreter/command_table.h"

#include <array>
#include <cstddef>

namespace {

// Code + 1 → entry; entries are shared by the codes that register the same
// handler, outcome and inline step (the fast forms of one command), so one
// byte names them. Entry 0 skips the command.
constexpr size_t kMaxEntries = 256;
std::array<uint8_t, kCommandCodeBound + 1> entryOfCode{};
std::array<CommandEntry, kMaxEntries> entries{};
size_t filledEntries = 1;
uint32_t tableVersion = 0;

int entryFor(const CommandEntry& wanted) {
  for (size_t i = 1; i < filledEntries; ++i) {
    const CommandEntry& entry = entries[i];
    if (entry.handler == wanted.handler && entry.outcome == wanted.outcome && entry.inlineStep == wanted.inlineStep)
      return static_cast<int>(i);
  }
  if (filledEntries == kMaxEntries) return -1;
  entries[filledEntries] = wanted;
  return static_cast<int>(filledEntries++);
}

}  // namespace

bool registerCommand(int32_t code, CommandHandler handler, CommandOutcome outcome, InlineStep inlineStep) {
  if (code < -1 || code >= kCommandCodeBound) return false;
  const int entry = handler ? entryFor({handler, outcome, inlineStep}) : 0;
  if (entry < 0) return false;
  uint8_t& slot = entryOfCode[static_cast<size_t>(code) + 1];
  if (slot != static_cast<uint8_t>(entry)) ++tableVersion;
  slot = static_cast<uint8_t>(entry);
  return true;
}

CommandHandler registeredHandler(int32_t code) { return commandEntryOf(code).handler; }

const CommandEntry& commandEntryOf(int32_t code) {
  const auto index = static_cast<uint32_t>(code) + 1u;
  return entries[index < entryOfCode.size() ? entryOfCode[index] : 0];
}

uint32_t commandTableVersion() { return tableVersion; }
