/*
 * Turns printf-style formats into text for drawing. kitStandardPrintfFormat rewrites the Windows
 * length prefixes, and kitFormatPrintf hands the result to {fmt}'s run-time checked vsprintf,
 * falling back to the raw format on any exception. kitDrawFormattedTextArgs draws that text with
 * the default font.
 */
#include "platform/text_format.h"

#include <exception>

#include "platform/text_draw.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// "%I64d" becomes "%lld"; "I32" is dropped. Flags, width and precision
// pass through, since the Windows prefix follows them.
std::string kitStandardPrintfFormat(std::string_view format) {
  std::string out;
  out.reserve(format.size());
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i++];
    out += c;
    if (c != '%') continue;
    // "%%" is copied whole so that its second '%' is not taken as the start of another conversion.
    if (i < format.size() && format[i] == '%') {
      out += format[i++];
      continue;
    }
    // Flags, width and precision are copied first so the prefix check lands where a length prefix
    // sits; e.g. "%-08.3I64d" copies "%-08.3", adds "ll", then copies 'd' on the next pass, giving
    // "%-08.3lld".
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
      out += format[i++];
    while (i < format.size() && (isDigit(format[i]) || format[i] == '*')) out += format[i++];
    if (i < format.size() && format[i] == '.') {
      out += format[i++];
      while (i < format.size() && (isDigit(format[i]) || format[i] == '*')) out += format[i++];
    }
    const std::string_view rest = format.substr(i);
    if (rest.starts_with("I64")) {
      out += "ll";
      i += 3;
    } else if (rest.starts_with("I32")) {
      i += 3;
    }
  }
  return out;
}


std::string kitFormatPrintf(std::string_view format, fmt::printf_args args) {
  try {
    const std::string standard = kitStandardPrintfFormat(format);
    return fmt::vsprintf(fmt::string_view(standard.data(), standard.size()), args);
  } catch (const std::exception&) {
    return std::string(format);
  }
}

int kitDrawFormattedTextArgs(int x, int y, uint32_t colour, std::string_view format, fmt::printf_args args) {
  return kitDrawText(x, y, kitFormatPrintf(format, args), colour);
}
