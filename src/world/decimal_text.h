#pragma once
// Reading a decimal number out of a game text the way the C library does.

#include <cstddef>
#include <cstdint>
#include <string>

// White space skipped, an optional sign, digits; no digits give 0. Values
// past the 32-bit range saturate.
int32_t readDecimal(const std::string& text, size_t at = 0);
