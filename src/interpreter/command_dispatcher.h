#pragma once
// The dispatcher: runs the commands of an interpreter's list from its line
// until one waits, hands control back to the run loop, the state is being
// replaced or the frame's step budget is spent.
//
// Every command code dispatches through one table indexed by the code. Each
// family of commands registers its handlers (registerXxxCommands, called by
// installCommandTable); codes nobody registered are skipped.

#include <cstdint>

struct EventInterpreter;

// Interpreter steps per frame, shared by every interpreter of the frame.
inline constexpr int32_t kFrameStepLimit = 5'000'000;

// What the dispatcher does after a handler ran.
enum class CommandOutcome : uint8_t {
  next,    // goes on with the next command itself (one step)
  back,    // returns true to the run loop, which re-checks the waits
  result,  // returns the handler's answer (false: the command runs again next frame)
};

// Commands that the dispatcher runs itself, without a call, when their
// arguments allow it (decoded_program.h); each does exactly what its
// handler does, and the handler runs whenever the shortcut does not apply.
enum class InlineStep : uint8_t {
  none,
  variable,         // 121
  variableForm,     // 2100xx
  numberCondition,  // 111, 111000 + operator
  caseMarker,       // 401, 420, 420000: with their pre-computed lines
  plainCaseMarker,  // 402, 421
  branchEnd,        // 499
  endlessLoop,      // 170
  loopEnd,          // 498, 498000, 498001
  breakForm,        // 171000
  jumpForm,         // 103000, 179000
  database,         // 250
  databaseForm,     // 250100, 250101
  breakPlain,       // 171
};

// A handler reads its command through `interpreter.currentCommand`. True:
// done; false: not done, the same command runs again next frame.
using CommandHandler = bool (*)(EventInterpreter& interpreter);

// Codes from -1 up to this bound can have a handler.
inline constexpr int32_t kCommandCodeBound = 1 << 19;

// A later registration of a code replaces the earlier one. Codes outside
// -1 .. kCommandCodeBound - 1 are refused (false).
bool registerCommand(int32_t code, CommandHandler handler, CommandOutcome outcome,
                     InlineStep inlineStep = InlineStep::none);
// The handler registered for `code`, null when none.
CommandHandler registeredHandler(int32_t code);
// Registers every family of commands; running it again changes nothing.
void installCommandTable();

// True: the run loop may advance the line and go on; false: wait this
// frame. The interpreter must hold a list.
bool executeCommands(EventInterpreter& interpreter);
