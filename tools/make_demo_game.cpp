// make_demo_game <folder> [--scrambled]: writes a small demo game that the
// player can run, into <folder>/Data/.

#include <cstdio>
#include <cstring>
#include <string>

#include "builder/database_writer.h"
#include "builder/demo_game.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--scrambled") != 0)) {
    std::fprintf(stderr, "usage: %s <game folder> [--scrambled]\n", argv[0]);
    return 2;
  }
  std::string error;
  bool scrambled = argc == 3;
  if (!writeDemoGame(argv[1], scrambled, &error) || !addDemoDatabases(argv[1], scrambled, &error)) {
    std::fprintf(stderr, "make_demo_game: %s\n", error.c_str());
    return 1;
  }
  std::printf("demo game written to %s\n", argv[1]);
  return 0;
}
