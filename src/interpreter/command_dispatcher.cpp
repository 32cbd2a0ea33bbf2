#include "interpreter/command_dispatcher.h"

#include <array>
#include <memory>
#include <vector>

#include "core/processing_location.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "state/screen_state.h"

namespace {

struct CommandEntry {
  CommandHandler handler = nullptr;  // null: skipped
  CommandOutcome outcome = CommandOutcome::next;
};

// Code + 1 → entry; entries are shared by the codes that register the same
// handler and outcome (the fast forms of one command), so one byte names
// them. Entry 0 skips the command. The codes of game files (below 1023)
// also find their entry directly, one load less for nearly every command.
constexpr size_t kMaxEntries = 256;
constexpr size_t kDirectCodes = 1024;
std::array<uint8_t, kCommandCodeBound + 1> entryOfCode{};
std::array<CommandEntry, kMaxEntries> entries{};
std::array<CommandEntry, kDirectCodes> directEntries{};
size_t entryCount = 1;

int entryFor(CommandHandler handler, CommandOutcome outcome) {
  for (size_t i = 1; i < entryCount; ++i)
    if (entries[i].handler == handler && entries[i].outcome == outcome) return static_cast<int>(i);
  if (entryCount == kMaxEntries) return -1;
  entries[entryCount] = {handler, outcome};
  return static_cast<int>(entryCount++);
}

inline const CommandEntry& entryOf(const EventCommand& command) {
  const auto index = static_cast<uint32_t>(command.intArgs.empty() ? 0 : command.intArgs[0]) + 1u;
  if (index < kDirectCodes) return directEntries[index];
  return entries[index < entryOfCode.size() ? entryOfCode[index] : 0];
}

}  // namespace

bool registerCommand(int32_t code, CommandHandler handler, CommandOutcome outcome) {
  if (code < -1 || code >= kCommandCodeBound) return false;
  const int entry = handler ? entryFor(handler, outcome) : 0;
  if (entry < 0) return false;
  const auto index = static_cast<size_t>(code) + 1;
  entryOfCode[index] = static_cast<uint8_t>(entry);
  if (index < kDirectCodes) directEntries[index] = entries[static_cast<size_t>(entry)];
  return true;
}

void installCommandTable() {
  registerScriptCommands();
  registerBranchCommands();
  registerLoopCommands();
  registerVariableCommands();
  registerMessageCommands();
  registerKeyCommands();
  registerSaveCommands();
  registerScreenCommands();
  registerEventCallCommands();
  registerCommonFileCommands();
  registerSoundCommands();
}

bool executeCommands(EventInterpreter& interpreter) {
  // Held for the whole run: a handler may finish, reset or restart this
  // interpreter, or reload the data the list came from.
  const std::shared_ptr<const CommandList> list = interpreter.commandList;
  if (!list) return true;
  const EventCommand* const commands = list->data();
  const auto count = static_cast<uint32_t>(list->size());
  int32_t& steps = screenState.frameCommandSteps;

  interpreter.line -= 1;
  if (steps >= kFrameStepLimit) return true;
  for (;;) {
    if (screenState.stateReplaced) return true;
    const int32_t line = ++interpreter.line;
    currentLine = line;
    // Lists end with the end command; one that does not ends here.
    if (static_cast<uint32_t>(line) >= count) {
      finishInterpreter(interpreter);
      return true;
    }
    const EventCommand& command = commands[line];
    interpreter.currentCommand = &command;
    const CommandEntry& entry = entryOf(command);
    switch (entry.outcome) {
      case CommandOutcome::next:
        if (entry.handler) entry.handler(interpreter);
        break;
      case CommandOutcome::back:
        entry.handler(interpreter);
        return true;
      case CommandOutcome::result:
        return entry.handler(interpreter);
    }
    if (++steps >= kFrameStepLimit) return true;
  }
}
