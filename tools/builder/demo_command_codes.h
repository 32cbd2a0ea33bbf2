#pragma once
// Codes of the event commands the demo game's scripts are written with.

#include <cstdint>

namespace demoCommand {

inline constexpr int32_t kMessage = 101;
inline constexpr int32_t kChoice = 102;
inline constexpr int32_t kComment = 103;
inline constexpr int32_t kDebugText = 106;
inline constexpr int32_t kVariable = 121;
inline constexpr int32_t kCase = 401;
inline constexpr int32_t kBranchEnd = 499;

}  // namespace demoCommand
