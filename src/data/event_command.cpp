/*
 * Reads event commands, move routes and their move commands from a data file buffer, each reader
 * taking one record at the buffer's position and returning false on a damaged count or an overrun.
 * Every count goes through expect with its fewest bytes before the vector it sizes is resized.
 */
#include "data/event_command.h"

#include "data/data_file_buffer.h"
#include "data/format_constants.h"

namespace {

// The fewest bytes each stored item takes; counts are checked against them
// before anything is sized, so a damaged count cannot allocate without bound.
constexpr int64_t kMinEventCommandBytes = 4;      // counts, indent and route flag
constexpr int64_t kMinMoveCommandBytes = 3;  // code, argument count, text length
constexpr int64_t kStringHeaderBytes = 4;

}  // namespace

bool readMoveCommand(DataFileBuffer& in, MoveCommand& command) {
  command.code = in.readByte();
  int argumentCount = in.readByte();
  // Each argument is one 4-byte int32.
  if (!in.expect(argumentCount, 4)) return false;
  command.intArgs.resize(static_cast<size_t>(argumentCount));
  for (int32_t& value : command.intArgs) value = in.readInt32();
  int textLength = in.readByte();
  if (!in.expect(textLength, 1)) return false;
  std::string stored(reinterpret_cast<const char*>(in.bytes.data() + in.position), static_cast<size_t>(textLength));
  // The text sits in a field of fixed length; only the part before the first NUL is kept.
  command.text = stored.substr(0, stored.find('\0'));
  in.skipBytes(textLength);
  return !in.overrun;
}

bool readMoveRoute(DataFileBuffer& in, MoveRoute& route) {
  static constexpr int kStoredOrder[6] = {1, 2, 3, 0, 4, 5};
  // The first stored byte lands in bytes[1] and the fourth in bytes[0], which puts them in the
  // kept order.
  for (int index : kStoredOrder) route.bytes[static_cast<size_t>(index)] = in.readByte();
  int32_t count = in.readInt32();
  // The cap is checked first, so a count above it is refused even when the remaining bytes could
  // hold it.
  if (count > format::kMaxMoveCommands) return false;
  if (!in.expect(count, kMinMoveCommandBytes)) return false;
  route.commands.resize(static_cast<size_t>(count));
  for (MoveCommand& command : route.commands)
    if (!readMoveCommand(in, command)) return false;
  return !in.overrun;
}

bool readEventCommand(DataFileBuffer& in, EventCommand& command) {
  // Counts are read as signed bytes, so a stored byte above 127 comes out negative.
  int argumentCount = in.readSignedByte();
  if (!in.expect(argumentCount, 4)) return false;
  command.intArgs.resize(static_cast<size_t>(argumentCount));
  for (int32_t& value : command.intArgs) value = in.readInt32();
  command.indent = in.readSignedByte();

  int stringCount = in.readSignedByte();
  if (!in.expect(stringCount, kStringHeaderBytes)) return false;
  command.stringArgs.resize(static_cast<size_t>(stringCount));
  for (std::string& text : command.stringArgs) text = in.readString();

  int routeFlag = in.readSignedByte();
  // Any flag of 1 or more means one move route follows.
  if (routeFlag >= 1) {
    command.moveRoute.resize(1);
    if (!readMoveRoute(in, command.moveRoute[0])) return false;
  }
  return !in.overrun;
}

bool readCommandList(DataFileBuffer& in, int32_t count, CommandList& list) {
  list.clear();
  if (count <= 0 || !in.expect(count, kMinEventCommandBytes)) return false;
  list.resize(static_cast<size_t>(count));
  for (EventCommand& command : list)
    if (!readEventCommand(in, command)) return false;
  // A last command stored without arguments still ends the list.
  EventCommand& last = list.back();
  // The code is set even on a last command that stored another one, so every list read here ends
  // in kEndOfListCode.
  if (last.intArgs.empty()) last.intArgs.resize(1);
  last.intArgs[0] = kEndOfListCode;
  return true;
}
