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

// The tokens as the original scanning split them: at white space, at most
// 50 tokens of at most 255 bytes each.
std::vector<std::string> splitCommandLine(const std::string& text);

// Examines at most 40 token positions; "-f" consumes the token after it.
CommandLineOptions parseCommandLine(const std::vector<std::string>& tokens);

// The command line as one text, as the restart command hands it on.
std::string joinCommandLine(int argc, char** argv);
