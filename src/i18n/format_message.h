#pragma once
// Substitutes arguments into a looked-up message format. Formats come from
// the message table, so a format and its arguments may disagree (a missing
// key gives "<ERROR STRING>", an English text may drop trailing arguments);
// that must never crash or read past the arguments given. Argument types are
// checked at run time: on any mismatch the format comes back unchanged, so
// the message still shows. Extra arguments are ignored.

#include <string>
#include <string_view>

#include <fmt/printf.h>

#include "platform/text_format.h"

// Rewrites the Windows length prefixes of a printf format to their standard
// form: "%I64d" is a signed 64-bit conversion and becomes "%lld"; "I32" is
// dropped. Everything else is copied unchanged.
std::string normalizePrintfFormat(std::string_view format);

template <typename... Args>
std::string formatMessage(std::string_view format, const Args&... args) {
  return kitFormatPrintf(format, fmt::make_printf_args(args...));
}
