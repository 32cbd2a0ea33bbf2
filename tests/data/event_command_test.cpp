/*
 * Tests the readers for event commands, move routes, move commands and command lists against byte
 * layouts built by hand, and round-trips a command through the writer in UTF-8 and in a code page.
 * The hand-made bytes follow the read order: the int-argument count byte, little-endian ints, the
 * indent byte, the string count, the strings, the route flag, and then the route bytes,
 * move-command count and move commands. The damage cases check that negative or oversized counts
 * make the readers return false.
 */
#include <gtest/gtest.h>

#include "builder/event_writer.h"
#include "data/data_file_buffer.h"
#include "data/event_command.h"
#include "data_test_support.h"

namespace {

// A command made by hand from the layout: code 101 with one argument,
// indent 1, one string, and a move route (flag 2 counts as present).
std::vector<uint8_t> handMadeCommand() {
  // The count byte 2 covers both ints that follow, 101 and 7, so intArgs reads back as {101, 7}.
  std::vector<uint8_t> f;
  f.push_back(2);                               // 2 int arguments
  le32(f, 101);
  le32(f, 7);
  f.push_back(1);                               // indent
  f.push_back(1);                               // 1 string
  str(f, "hi");
  f.push_back(2);                               // route flag
  // The route bytes are not stored in their field's order: they read back as 0x00, 0x11, 0x22,
  // 0x33, 0x44, 0x05, so the fourth stored byte lands first and the first three shift up by one.
  bytes(f, {0x11, 0x22, 0x33, 0x00, 0x44, 0x05});  // route bytes 1, 2, 3, 0, 4, 5
  le32(f, 1);                                   // 1 move command
  bytes(f, {7, 1});                             // code 7, 1 argument
  le32(f, 9);
  // The text length counts the terminating zero, so "ab" is stored as 3, 'a', 'b', 0.
  bytes(f, {3, 'a', 'b', 0});                   // text "ab"
  return f;
}

TEST(EventCommandTest, HandMadeCommandReadsToItsFields) {
  DataFileBuffer in = bufferOf(handMadeCommand());
  EventCommand command;
  ASSERT_TRUE(readEventCommand(in, command));
  // Position equal to size proves that the reader consumed every byte and stopped exactly at the
  // end.
  EXPECT_EQ(in.position, in.size());
  EXPECT_EQ(command.intArgs, (std::vector<int32_t>{101, 7}));
  EXPECT_EQ(command.indent, 1);
  EXPECT_EQ(command.stringArgs, (std::vector<std::string>{"hi"}));
  ASSERT_EQ(command.moveRoute.size(), 1u);
  const MoveRoute& route = command.moveRoute[0];
  EXPECT_EQ(route.bytes, (std::array<uint8_t, 6>{0x00, 0x11, 0x22, 0x33, 0x44, 0x05}));
  ASSERT_EQ(route.commands.size(), 1u);
  EXPECT_EQ(route.commands[0].code, 7);
  EXPECT_EQ(route.commands[0].intArgs, (std::vector<int32_t>{9}));
  EXPECT_EQ(route.commands[0].text, "ab");
}

TEST(EventCommandTest, RouteFlagBelowOneReadsNoRoute) {
  // 0xFF reads as -1, so the flag is taken as signed, and both values leave the route list empty
  // while the read still succeeds.
  for (uint8_t flag : {0x00, 0xFF}) {
    std::vector<uint8_t> f = {1, 0, 0, 0, 0, 0, 0, flag};  // code 0, indent 0, no strings
    DataFileBuffer in = bufferOf(f);
    EventCommand command;
    ASSERT_TRUE(readEventCommand(in, command));
    EXPECT_TRUE(command.moveRoute.empty());
  }
}

TEST(EventCommandTest, ReadingIntoACommandWithTwoRoutesLeavesOne) {
  DataFileBuffer in = bufferOf(handMadeCommand());
  EventCommand command;
  // Reading replaces the route list instead of appending to it, so the two stale routes give way
  // to the one route in the data.
  command.moveRoute.resize(2);
  ASSERT_TRUE(readEventCommand(in, command));
  EXPECT_EQ(command.moveRoute.size(), 1u);
}

TEST(EventCommandTest, RouteCountLimitIs65536) {
  // 65536 commands are the most a route may hold; one more fails before any command is read, so
  // the commands stay empty.
  for (int32_t count : {65536, 65537}) {
    // Six route bytes come first and the four-byte count follows, so a rejected count leaves the
    // position at 10.
    std::vector<uint8_t> f(6, 0);
    le32(f, count);
    // Each move command is three bytes: code 1, no int arguments and a text length of 0.
    for (int32_t i = 0; i < count; ++i) bytes(f, {1, 0, 0});
    DataFileBuffer in = bufferOf(f);
    MoveRoute route;
    bool read = readMoveRoute(in, route);
    EXPECT_EQ(read, count == 65536) << count;
    EXPECT_EQ(route.commands.size(), count == 65536 ? 65536u : 0u);
    if (!read) {
      EXPECT_EQ(in.position, 10u);
    }
  }
}

TEST(EventCommandTest, MoveCommandTextOfLengthZeroOrOneIsEmpty) {
  // First: code 5, no arguments, length 1 and its lone zero byte. Second: code 6, no arguments,
  // length 0 and no text bytes. Both texts are empty.
  DataFileBuffer in = bufferOf({5, 0, 1, 0, 6, 0, 0});
  MoveCommand first, second;
  ASSERT_TRUE(readMoveCommand(in, first));
  ASSERT_TRUE(readMoveCommand(in, second));
  EXPECT_EQ(first.text, "");
  EXPECT_EQ(second.text, "");
  EXPECT_EQ(second.code, 6);
}

TEST(EventCommandTest, NegativeCountsAreDamage) {
  // 0x80 as the argument count byte is -128, and 0xFF as the string count is -1. In the third
  // case, no ints, indent 0, no strings and route flag 1 are followed by six route bytes and then
  // four 0xFF bytes, which make the move count -1.
  const std::vector<uint8_t> cases[] = {
      {0x80},                                  // -128 int arguments
      {0, 0, 0xFF},                            // -1 strings
      {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},  // route count -1
  };
  for (const auto& f : cases) {
    DataFileBuffer in = bufferOf(f);
    EventCommand command;
    EXPECT_FALSE(readEventCommand(in, command));
  }
}

TEST(EventCommandTest, CommandListEndsWithTheEndCodeAndNeedsACommand) {
  std::vector<uint8_t> f;
  bytes(f, {1, 0, 0, 0, 0, 0, 0, 0});  // code 0
  bytes(f, {1, 0x65, 0, 0, 0, 0, 0, 0});  // code 101
  bytes(f, {0, 0, 0, 0});  // no arguments at all
  {
    DataFileBuffer in = bufferOf(f);
    CommandList list;
    // With count 2 the second record, code 101, must come back with the end-of-list code.
    ASSERT_TRUE(readCommandList(in, 2, list));
    EXPECT_EQ(list[1].commandCode(), kEndOfListCode);
    EXPECT_EQ(list[0].commandCode(), 0);
  }
  {
    DataFileBuffer in = bufferOf(f);
    CommandList list;
    // With count 3 the third record has no arguments at all, and it reads as a single argument
    // holding the end-of-list code.
    ASSERT_TRUE(readCommandList(in, 3, list));
    EXPECT_EQ(list[2].intArgs, (std::vector<int32_t>{kEndOfListCode}));
  }
  // Counts 0 and -1 fail because a list needs a command, and 1000 fails because it runs past the
  // three records.
  for (int32_t count : {0, -1, 1000}) {
    DataFileBuffer in = bufferOf(f);
    CommandList list;
    EXPECT_FALSE(readCommandList(in, count, list)) << count;
  }
}

TEST(EventCommandTest, RichCommandRoundTrips) {
  // Negative and large ints, a negative indent, an empty string, Japanese text and a backslash
  // path, plus a route holding two move commands, one of them empty.
  EventCommand command = makeCommand(150, {1, -2, 1'000'000, 2'000'000'000}, -3, {"", "日本語", "path\\file.png"});
  MoveRoute route;
  route.bytes = {1, 2, 3, 4, 5, 6};
  route.commands.push_back(MoveCommand{31, {1, 2, 3}, "text"});
  route.commands.push_back(MoveCommand{0, {}, ""});
  command.moveRoute.push_back(route);
  for (bool utf8 : {true, false}) {
    // An empty locale name writes UTF-8 and the code-page locale writes converted strings;
    // bufferOf is told which encoding to expect, so the Japanese string compares equal after
    // reading.
    ByteWriter out(utf8 ? "" : "jpn_jpn.932");
    writeEventCommand(out, command);
    DataFileBuffer in = bufferOf(out.take(), utf8);
    EventCommand read;
    ASSERT_TRUE(readEventCommand(in, read));
    EXPECT_EQ(in.position, in.size());
    EXPECT_EQ(read.intArgs, command.intArgs);
    EXPECT_EQ(read.indent, command.indent);
    EXPECT_EQ(read.stringArgs, command.stringArgs);
    ASSERT_EQ(read.moveRoute.size(), 1u);
    EXPECT_EQ(read.moveRoute[0].bytes, route.bytes);
    ASSERT_EQ(read.moveRoute[0].commands.size(), 2u);
    EXPECT_EQ(read.moveRoute[0].commands[0].code, 31);
    EXPECT_EQ(read.moveRoute[0].commands[0].intArgs, route.commands[0].intArgs);
    EXPECT_EQ(read.moveRoute[0].commands[0].text, "text");
  }
}

TEST(EventCommandTest, NewCommandHoldsOneZeroArgument) {
  EventCommand command;
  // A default command is not empty: it holds one zero argument in its code slot.
  EXPECT_EQ(command.intArgs, (std::vector<int32_t>{0}));
  EXPECT_EQ(command.indent, 0);
  EXPECT_TRUE(command.stringArgs.empty());
  EXPECT_TRUE(command.moveRoute.empty());
}

}  // namespace
