/*
 * Finds the SoundFont value by scanning the text line by line, and builds the line that writes it
 * back without any line break.
 */
#include "app/game_ini_sound_font.h"

namespace {

constexpr const char* kKey = "SoundFont";

bool isIniBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string trimmed(const std::string& text, size_t from, size_t to) {
  while (from < to && isIniBlank(text[from])) ++from;
  while (to > from && isIniBlank(text[to - 1])) --to;
  return text.substr(from, to - from);
}

}  // namespace

std::string readGameIniSoundFont(const std::string& text) {
  size_t line = 0;
  while (line < text.size()) {
    size_t end = text.find('\n', line);
    if (end == std::string::npos) end = text.size();
    const size_t equals = text.find('=', line);
    // The "=" is searched from the line's start, so one found past this line's end means the line
    // has none; e.g. "SoundFont = a b.sf2\r" gives "a b.sf2", inner blank kept.
    if (equals < end && trimmed(text, line, equals) == kKey) return trimmed(text, equals + 1, end);
    line = end + 1;
  }
  return {};
}

std::string gameIniSoundFontLine(const std::string& value) {
  std::string clean;
  for (char c : value)
    if (c != '\r' && c != '\n' && c != '\0') clean += c;
  if (clean.empty()) return {};
  return std::string(kKey) + "=" + clean + "\r\n";
}
