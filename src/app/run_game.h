#pragma once

// Runs the player with the process's command line and returns the exit code.
int runGame(int argc, char** argv);
