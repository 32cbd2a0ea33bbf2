#pragma once
// The dispatcher's table: what each command code runs. Internal to the
// dispatcher and its decoded programs.

#include <cstdint>

#include "interpreter/command_dispatcher.h"

struct CommandEntry {
  CommandHandler handler = nullptr;  // null: skipped
  CommandOutcome outcome = CommandOutcome::next;
  InlineStep inlineStep = InlineStep::none;
};

// The entry of a code; codes nobody registered give the skipping entry.
const CommandEntry& commandEntryOf(int32_t code);
// Counts the registrations: a program decoded under an older count is
// decoded again.
uint32_t commandTableVersion();
