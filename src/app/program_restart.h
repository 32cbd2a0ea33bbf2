#pragma once
// Restarting the running program from a script: the orderly shutdown, a new
// copy of this same program with the arguments it was started with, then
// the end of this one.

#include <string>
#include <vector>

// Starts the new copy; 0 when it was started. The program's own starter is
// kitStartNewInstance (always the running executable, never a file a game
// names); tests put another in its place.
using InstanceStarter = int (*)(const std::vector<std::string>& arguments);
// Null puts kitStartNewInstance back.
void setInstanceStarter(InstanceStarter starter);

// releaseForShutdown, then the starter with `commandLine`, then the end
// with code 0. When the new copy cannot be started the player is told (a
// message box, standard error without a display) and the end has code 1,
// so the failure is not taken for a clean exit.
[[noreturn]] void restartProgram();
