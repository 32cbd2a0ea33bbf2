#pragma once
// Shortening texts for the debug screens.

#include <cstddef>
#include <string>

// The first `maxBytes` bytes of a UTF-8 text, never cutting a character.
std::string cutUtf8(const std::string& text, size_t maxBytes);

// The text with each byte that is not part of a well-formed UTF-8
// character (a stray continuation byte, a sequence cut short, an overlong
// form, a surrogate, a value past U+10FFFF) replaced by `shown`.
std::string utf8WithBadBytesAs(const std::string& text, char shown);
