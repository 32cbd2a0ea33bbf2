/*
 * Writes and reads a move route in the save buffer, one field at a time; writeMoveRoute and
 * readMoveRoute share one layout, and readMoveCommand reads a single command during a read.
 */
#include "world/move_route_save.h"

#include <algorithm>

#include "data/format_constants.h"
#include "world/save_count_check.h"

namespace {

// bytes[1] is stored first and bytes[0] fourth; reading uses the same table, so each byte returns
// to its own slot.
constexpr int kStoredOrder[6] = {1, 2, 3, 0, 4, 5};
constexpr int64_t kMinRouteCommandBytes = 3;  // code, argument count, text length
// The length byte counts the zero too.
constexpr size_t kMaxCommandText = 254;

bool readMoveCommand(MoveCommand& command) {
  uint8_t arguments = 0;
  // Each argument is 4 bytes, so a count of 10 needs 40 unread bytes before the vector is sized.
  if (!saveReadByte(command.code) || !saveReadByte(arguments) || !saveCountFits(arguments, 4)) return false;
  command.intArgs.resize(arguments);
  for (int32_t& value : command.intArgs)
    if (!saveReadInt32(value)) return false;
  uint8_t textLength = 0;
  if (!saveReadByte(textLength) || !saveCountFits(textLength, 1)) return false;
  const auto* start = reinterpret_cast<const char*>(saveBuffer.data.data() + saveBuffer.position);
  // The text ends at its first zero within the counted bytes, or at the count if there is no zero;
  // the check above keeps that range inside the buffer.
  command.text.assign(start, std::find(start, start + textLength, '\0'));
  return saveSkip(textLength);
}

}  // namespace

bool writeMoveRoute(const MoveRoute& route) {
  for (int index : kStoredOrder) saveWriteByte(route.bytes[static_cast<size_t>(index)]);
  saveWriteInt32(static_cast<int32_t>(route.commands.size()));
  for (const MoveCommand& command : route.commands) {
    saveWriteByte(command.code);
    saveWriteByte(static_cast<uint8_t>(command.intArgs.size()));
    // The loop count matches the byte written above, so a reader stays in step even when more than
    // 255 arguments are held.
    for (size_t i = 0; i < (command.intArgs.size() & 0xFF); ++i) saveWriteInt32(command.intArgs[i]);
    const size_t length = std::min(command.text.size(), kMaxCommandText);
    // For "abc" the length byte is 4, followed by a, b, c and a zero; a 300-character text is cut
    // to 254 characters, giving a length byte of 255.
    saveWriteByte(static_cast<uint8_t>(length + 1));
    saveWriteBytes(command.text.data(), static_cast<int32_t>(length));
    saveWriteByte(0);
  }
  return true;
}

bool readMoveRoute(MoveRoute& route) {
  for (int index : kStoredOrder)
    if (!saveReadByte(route.bytes[static_cast<size_t>(index)])) return false;
  int32_t count = 0;
  if (!saveReadInt32(count)) return false;
  if (count > format::kMaxMoveCommands || !saveCountFits(count, kMinRouteCommandBytes)) {
    saveBuffer.overrun = 1;
    return false;
  }
  route.commands.resize(static_cast<size_t>(count));
  for (MoveCommand& command : route.commands)
    if (!readMoveCommand(command)) return false;
  return true;
}
