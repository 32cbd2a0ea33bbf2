/*
 * Turns lists of event commands into the loose fuzzing byte form and back. The encoder clamps
 * counts to the widths the shape byte and move-route bytes can hold, so data past 31 arguments, 3
 * texts, 255 move commands or 7 move arguments is left out. The decoder never fails, reading past
 * the end as zeros through LooseReader, and turns each break command into the start of a new list.
 */
#include "builder/fuzz_command_bytes.h"

#include <algorithm>
#include <string>

namespace {

void putVarint(std::vector<uint8_t>& out, int32_t value) {
  // Negative values go through the unsigned pattern, so -1 takes five bytes (0xFF four times, then
  // 0x0F), while 300 becomes 0xAC 0x02.
  auto bits = static_cast<uint32_t>(value);
  while (bits >= 0x80) {
    out.push_back(static_cast<uint8_t>(bits | 0x80));
    bits >>= 7;
  }
  out.push_back(static_cast<uint8_t>(bits));
}

void putText(std::vector<uint8_t>& out, const std::string& text) {
  putVarint(out, static_cast<int32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

struct LooseReader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  bool done() const { return at >= size; }
  // Past the end every read yields 0 without moving the position.
  uint8_t byte() { return at < size ? data[at++] : 0; }
  int32_t varint() {
    uint32_t value = 0;
    // At most five bytes are taken, enough for 32 bits; a continuation bit on the fifth byte is
    // ignored, and bits shifted past 32 are lost.
    for (int shift = 0; shift < 35 && at < size; shift += 7) {
      const uint8_t b = data[at++];
      value |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) break;
    }
    return static_cast<int32_t>(value);
  }
  std::string text() {
    // The length is clamped to the bytes left, so a huge or truncated length reads only what
    // remains and at never passes size.
    const size_t length = std::min<size_t>(static_cast<uint32_t>(varint()), size - std::min(at, size));
    std::string read(reinterpret_cast<const char*>(data) + at, length);
    at += length;
    return read;
  }
};

}  // namespace

std::vector<uint8_t> encodeFuzzCommands(const std::vector<CommandList>& events) {
  std::vector<uint8_t> out;
  for (size_t e = 0; e < events.size(); ++e) {
    if (e > 0) {
      putVarint(out, kFuzzEventBreak);
      // The break command's indent and shape bytes, both zero: no arguments, texts or route.
      out.insert(out.end(), {0, 0});
    }
    for (const EventCommand& command : events[e]) {
      putVarint(out, command.commandCode());
      out.push_back(static_cast<uint8_t>(command.indent));
      // intArgs[0] is the code, so only the rest count as arguments, at most 31 for the shape's
      // five bits.
      const size_t argumentCount = std::min<size_t>(command.intArgs.empty() ? 0 : command.intArgs.size() - 1, 31);
      const size_t textCount = std::min<size_t>(command.stringArgs.size(), 3);
      const bool route = !command.moveRoute.empty();
      // For 2 arguments, 1 text and a route the shape byte is 2 | 1 << 5 | 0x80 = 0xA2.
      out.push_back(static_cast<uint8_t>(argumentCount | textCount << 5 | (route ? 0x80 : 0)));
      for (size_t i = 1; i <= argumentCount; ++i) putVarint(out, command.intArgs[i]);
      for (size_t i = 0; i < textCount; ++i) putText(out, command.stringArgs[i]);
      if (!route) continue;
      const MoveRoute& moves = command.moveRoute[0];
      // All six route bytes, in their stored order, come before the move count.
      out.insert(out.end(), moves.bytes.begin(), moves.bytes.end());
      const size_t moveCount = std::min<size_t>(moves.commands.size(), 255);
      out.push_back(static_cast<uint8_t>(moveCount));
      for (size_t m = 0; m < moveCount; ++m) {
        const MoveCommand& move = moves.commands[m];
        out.push_back(move.code);
        const size_t moveArguments = std::min<size_t>(move.intArgs.size(), 7);
        out.push_back(static_cast<uint8_t>(moveArguments));
        for (size_t i = 0; i < moveArguments; ++i) putVarint(out, move.intArgs[i]);
        putText(out, move.text);
      }
    }
  }
  return out;
}

std::vector<CommandList> decodeFuzzCommands(const uint8_t* data, size_t size) {
  LooseReader in{data, size};
  // One list exists from the start, so empty input yields a single list holding only the end
  // command.
  std::vector<CommandList> events(1);
  while (!in.done()) {
    EventCommand command;
    command.intArgs = {in.varint()};
    command.indent = static_cast<int8_t>(in.byte());
    const uint8_t shape = in.byte();
    for (int i = 0; i < (shape & 0x1F); ++i) command.intArgs.push_back(in.varint());
    for (int i = 0; i < ((shape >> 5) & 3); ++i) command.stringArgs.push_back(in.text());
    if (shape & 0x80) {
      MoveRoute moves;
      for (uint8_t& b : moves.bytes) b = in.byte();
      const int moveCount = in.byte();
      // Stops early at the end of data, unlike the argument loops, which keep appending zeros.
      for (int m = 0; m < moveCount && !in.done(); ++m) {
        MoveCommand move;
        move.code = in.byte();
        const int moveArguments = in.byte() & 7;
        for (int i = 0; i < moveArguments; ++i) move.intArgs.push_back(in.varint());
        move.text = in.text();
        moves.commands.push_back(std::move(move));
      }
      command.moveRoute.push_back(std::move(moves));
    }
    // The break is recognised only after its whole command, including any arguments its shape asks
    // for, has been read; once four lists exist, a further break ends decoding.
    if (command.commandCode() == kFuzzEventBreak) {
      if (events.size() == kFuzzMaxEvents) break;
      events.emplace_back();
      continue;
    }
    // Commands beyond the cap are still read, which keeps the byte position right, but they are
    // dropped.
    if (events.back().size() < kFuzzMaxCommands) events.back().push_back(std::move(command));
  }
  for (CommandList& list : events) {
    // Appended to every list, including one whose decoded commands already end with an end-of-list
    // command.
    EventCommand end;
    end.intArgs = {kEndOfListCode};
    list.push_back(std::move(end));
  }
  return events;
}
