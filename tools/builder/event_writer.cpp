/*
 * Serialises event commands and move routes into a ByteWriter in the data-file layout;
 * writeCommands walks a list through writeEventCommand, and a command's move route goes through
 * writeMoveRouteData and writeMoveCommand.
 */
#include "builder/event_writer.h"

void writeMoveCommand(ByteWriter& out, const MoveCommand& command) {
  out.u8(command.code);
  // A code byte, the argument count as one byte, then each argument as four bytes; a text "t" ends
  // up as length 2, 't', 0.
  out.u8(static_cast<uint8_t>(command.intArgs.size()));
  for (int32_t value : command.intArgs) out.i32(value);
  // The length byte counts the terminating zero.
  out.u8(static_cast<uint8_t>(command.text.size() + 1));
  for (char c : command.text) out.u8(static_cast<uint8_t>(c));
  out.u8(0);
}

void writeMoveRouteData(ByteWriter& out, const MoveRoute& route) {
  for (int index : {1, 2, 3, 0, 4, 5}) out.u8(route.bytes[static_cast<size_t>(index)]);
  out.i32(static_cast<int32_t>(route.commands.size()));
  for (const MoveCommand& command : route.commands) writeMoveCommand(out, command);
}

void writeEventCommand(ByteWriter& out, const EventCommand& command) {
  // The integer count includes the code, which makeCommand puts at intArgs[0].
  out.i8(static_cast<int8_t>(command.intArgs.size()));
  for (int32_t value : command.intArgs) out.i32(value);
  out.i8(command.indent);
  out.i8(static_cast<int8_t>(command.stringArgs.size()));
  for (const std::string& text : command.stringArgs) out.string(text);
  // A flag byte, then at most the first move route; any further routes are not written.
  out.i8(command.moveRoute.empty() ? 0 : 1);
  if (!command.moveRoute.empty()) writeMoveRouteData(out, command.moveRoute.front());
}

void writeCommands(ByteWriter& out, const CommandList& commands) {
  for (const EventCommand& command : commands) writeEventCommand(out, command);
}

EventCommand makeCommand(int32_t code, std::vector<int32_t> arguments, int8_t indent,
                         std::vector<std::string> strings) {
  EventCommand command;
  // The code goes first, followed by the arguments: code 121 with {5} gives intArgs {121, 5}.
  command.intArgs = {code};
  command.intArgs.insert(command.intArgs.end(), arguments.begin(), arguments.end());
  command.indent = indent;
  command.stringArgs = std::move(strings);
  return command;
}
