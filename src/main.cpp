// The player's entry point: everything lives in the kova library.
#include "app/run_game.h"

int main(int argc, char** argv) { return runPlayer(argc, argv); }
