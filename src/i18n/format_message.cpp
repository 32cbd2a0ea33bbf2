#include "i18n/format_message.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string normalizePrintfFormat(std::string_view format) {
  std::string out;
  out.reserve(format.size());
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i++];
    out += c;
    if (c != '%') continue;
    if (i < format.size() && format[i] == '%') {
      out += format[i++];
      continue;
    }
    // Flags, width and precision pass through; only the length prefix that
    // follows them can be a Windows one.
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
