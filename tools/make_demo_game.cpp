// make_demo_game <folder> [--scrambled] [--large-database]: writes a small
// demo game that the player can run, into <folder>/Data/. With
// --large-database its User Database is the large one the start-up
// benchmark reads (100 types x 1,000 entries x 20 fields, about 14.8 MB).

#include <cstdio>
#include <cstring>
#include <string>

#include "builder/database_writer.h"
#include "builder/demo_game.h"

int main(int argc, char** argv) {
  bool scrambled = false;
  bool largeDatabase = false;
  bool usage = argc < 2;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scrambled") == 0) scrambled = true;
    else if (std::strcmp(argv[i], "--large-database") == 0) largeDatabase = true;
    else usage = true;
  }
  if (usage) {
    std::fprintf(stderr, "usage: %s <game folder> [--scrambled] [--large-database]\n", argv[0]);
    return 2;
  }
  std::string error;
  if (!writeDemoGame(argv[1], scrambled, &error) || !addDemoDatabases(argv[1], scrambled, &error) ||
      (largeDatabase && !addLargeUserDatabase(argv[1], scrambled, &error))) {
    std::fprintf(stderr, "make_demo_game: %s\n", error.c_str());
    return 1;
  }
  std::printf("demo game written to %s\n", argv[1]);
  return 0;
}
