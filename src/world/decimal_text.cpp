/*
 * Parses a decimal prefix the way the C library does, saturating at the 32-bit range.
 */
#include "world/decimal_text.h"

#include <algorithm>
#include <cctype>
#include <limits>

int32_t readDecimal(const std::string& text, size_t at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int64_t value = 0;
  // The limit is one past INT32_MAX so that "-2147483648" comes out exact. Longer digit runs stop
  // growing once they reach the limit.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
    value = std::min(kLimit, value * 10 + (text[at] - '0'));
  value = negative ? -value : std::min<int64_t>(value, std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(value);
}
