#pragma once
// Event command codes and the storage locations the tests write their
// scripts with, by name: one list for every folder's tests, so a code has one
// name wherever a test writes it.

#include <cstdint>

#include "builder/event_writer.h"
#include "data/event_command.h"

namespace script {
inline constexpr int32_t kEnd = -1;
inline constexpr int32_t kMessage = 101;
inline constexpr int32_t kChoice = 102;
inline constexpr int32_t kComment = 103;
inline constexpr int32_t kCloseChoice = 104;
inline constexpr int32_t kCloseMessage = 105;
inline constexpr int32_t kNumberCondition = 111;
inline constexpr int32_t kStringCondition = 112;
inline constexpr int32_t kVariable = 121;
inline constexpr int32_t kKeyInput = 123;
inline constexpr int32_t kVariablePlus = 124;
inline constexpr int32_t kKeyState = 125;
inline constexpr int32_t kKeyEnable = 126;
inline constexpr int32_t kPlace = 130;
inline constexpr int32_t kPicture = 150;
inline constexpr int32_t kLoop = 170;
inline constexpr int32_t kBreak = 171;
inline constexpr int32_t kErase = 173;
inline constexpr int32_t kContinue = 176;
inline constexpr int32_t kCountedLoop = 179;
inline constexpr int32_t kWait = 180;
inline constexpr int32_t kCall = 210;
inline constexpr int32_t kReserve = 211;
inline constexpr int32_t kLabel = 212;
inline constexpr int32_t kJump = 213;
inline constexpr int32_t kSave = 220;
inline constexpr int32_t kParty = 270;
inline constexpr int32_t kScroll = 281;
inline constexpr int32_t kEffect = 290;
inline constexpr int32_t kCase = 401;
inline constexpr int32_t kCaseAlt = 402;
inline constexpr int32_t kElse = 420;
inline constexpr int32_t kLoopEnd = 498;
inline constexpr int32_t kBranchEnd = 499;
inline constexpr int32_t kExtended = 10001;

// The save command's first argument.
inline constexpr int32_t kSaveMode = 0, kLoadMode = 1, kReplayMode = 2;

// Variable n of the normal variable set; string variable n.
constexpr int32_t var(int32_t n) { return 2'000'000 + n; }
constexpr int32_t text(int32_t n) { return 3'000'000 + n; }

// Self variable k of the running common event.
constexpr int32_t self(int32_t k) { return 1'600'000 + k; }

// A common event's start byte: its start kind and the operator of its
// condition.
constexpr uint8_t startByte(int kind, int op) { return static_cast<uint8_t>((op << 4) | kind); }

// Option word of a variable operation.
constexpr int32_t ops(int32_t assignment, int32_t calculation, int32_t flags = 0) {
  return flags | (assignment << 8) | (calculation << 12);
}

// Variable n of the normal set becomes `value`.
inline EventCommand setVariable(int32_t n, int32_t value) { return makeCommand(kVariable, {var(n), value, 0, 0}); }
}  // namespace script
