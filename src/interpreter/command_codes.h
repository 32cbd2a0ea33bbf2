#pragma once
// Codes of the event commands that the speed-up pass and the step decoder
// look for and rewrite; both must agree on them.

#include <cstdint>

namespace commandCode {

inline constexpr int32_t kNumberCondition = 111;
inline constexpr int32_t kVariable = 121;
inline constexpr int32_t kCase = 401;
inline constexpr int32_t kElse = 420;

}  // namespace commandCode
