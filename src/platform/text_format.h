#pragma once
// printf-style text drawing. Formats come from message tables and games,
// so a format and its arguments may disagree: arguments are type-checked
// at run time by {fmt}, and on any mismatch the format itself is drawn
// instead, so nothing can crash or read past the arguments. The Windows
// length prefixes "I64" and "I32" are rewritten to their standard form.

#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/printf.h>

// The format with the Windows length prefixes rewritten: "%I64d" becomes
// "%lld"; "I32" is dropped.
std::string kitStandardPrintfFormat(std::string_view format);

// The formatted text, or the format unchanged when it does not fit the
// arguments.
std::string kitFormatPrintf(std::string_view format, fmt::printf_args args);

// Draws with the default font. 0, or -1 as kitDrawText.
int kitDrawFormattedTextArgs(int x, int y, uint32_t colour, std::string_view format, fmt::printf_args args);

template <typename... Args>
int kitDrawFormattedText(int x, int y, uint32_t colour, std::string_view format, const Args&... args) {
  return kitDrawFormattedTextArgs(x, y, colour, format, fmt::make_printf_args(args...));
}
