#pragma once
// Event commands, command lists and move routes in the data-file layout.

#include "builder/byte_writer.h"
#include "data/event_command.h"

void writeMoveCommand(ByteWriter& out, const MoveCommand& command);
// Stored in the order 1, 2, 3, 0, 4, 5, then the command count.
void writeMoveRouteData(ByteWriter& out, const MoveRoute& route);
void writeEventCommand(ByteWriter& out, const EventCommand& command);
// The commands without their count (callers write the count where their
// record keeps it).
void writeCommands(ByteWriter& out, const CommandList& commands);

// A command from its code, arguments, indent and string arguments.
EventCommand makeCommand(int32_t code, std::vector<int32_t> arguments = {}, int8_t indent = 0,
                         std::vector<std::string> strings = {});
