#pragma once
// A loose byte form of command lists for the fuzzing of the interpreter:
// every byte string decodes to some list, so mutations reach the commands
// rather than a file reader's refusals, and any list encodes (the seeds are
// the builder's own scripts).
//
// Per command: the code (varint), the indent (one byte), a shape byte
// (bits 0-4 the number of arguments after the code, bits 5-6 the number of
// texts, bit 7 a move route), the arguments (varints), the texts (a varint
// length, then the bytes); a move route is its six bytes, a command count
// (one byte) and per command its code, an argument count (low 3 bits), the
// arguments and a text. Varints are unsigned LEB128 of the 32-bit pattern.
// Whatever runs past the end reads as 0 or empty, and a command of code
// kFuzzEventBreak (never a command) starts the next event's list.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/event_command.h"

inline constexpr int32_t kFuzzEventBreak = 0x7FFF0000;
// Lists past this many, and commands past this many per list, are dropped.
inline constexpr size_t kFuzzMaxEvents = 4;
inline constexpr size_t kFuzzMaxCommands = 1024;

std::vector<uint8_t> encodeFuzzCommands(const std::vector<CommandList>& events);
// Each list ends with the end-of-list command, as a reader leaves it.
std::vector<CommandList> decodeFuzzCommands(const uint8_t* data, size_t size);
