#pragma once
// Shortening texts for the debug screens.

#include <cstddef>
#include <string>

// The first `maxBytes` bytes of a UTF-8 text, never cutting a character.
std::string cutUtf8(const std::string& text, size_t maxBytes);
