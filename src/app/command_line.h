#pragma once
// The player's command line: "Test_Of_Main" switches on test play, "-f"
// names another data folder, "Use_Debug_Window" asks for the debug window.

#include <string>
#include <vector>

struct CommandLineOptions {
  bool testPlay = false;
  std::string dataFolderName = "Data/";
  bool useDebugWindow = false;
};

// The tokens of one command-line text, split at white space and kept whole.
std::vector<std::string> splitCommandLine(const std::string& text);

// Examines at most 40 token positions; "-f" consumes the token after it.
CommandLineOptions parseCommandLine(const std::vector<std::string>& tokens);
