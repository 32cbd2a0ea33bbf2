/*
 * Splits a command-line text into tokens at blanks only and scans the tokens for three switches;
 * quotes are ordinary characters, so a quoted folder name with spaces becomes several tokens.
 */
#include "app/command_line.h"

namespace {
// Tokens from this position on are never examined as switches, though a "-f" at position 39 still
// reads its folder, because that lookup checks the full token count.
constexpr size_t examinedPositions = 40;

bool isArgumentBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

std::vector<std::string> splitCommandLine(const std::string& text) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (true) {
    while (i < text.size() && isArgumentBlank(text[i])) ++i;
    if (i >= text.size()) break;
    size_t start = i;
    while (i < text.size() && !isArgumentBlank(text[i])) ++i;
    tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

CommandLineOptions parseCommandLine(const std::vector<std::string>& tokens) {
  CommandLineOptions options;
  size_t limit = std::min(tokens.size(), examinedPositions);
  for (size_t i = 0; i < limit; ++i) {
    const std::string& token = tokens[i];
    if (token == "Test_Of_Main") {
      options.testPlay = true;
    } else if (token == "-f") {
      // A "-f" without a folder after it keeps the default folder.
      if (i + 1 < tokens.size()) options.dataFolderName = tokens[i + 1] + "/";
      // Skips the folder token so it is not read as a switch: "-f Test_Of_Main" sets the folder
      // "Test_Of_Main/" and leaves test play off.
      ++i;
    } else if (token == "Use_Debug_Window") {
      options.useDebugWindow = true;
    }
  }
  return options;
}
