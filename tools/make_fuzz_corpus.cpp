// make_fuzz_corpus <folder>: writes the seed corpus of every fuzz target,
// one file per seed, into <folder>/<target>/.

#include <cstdio>
#include <string>

#include "app/subsystem_links.h"
#include "builder/demo_game.h"
#include "builder/fuzz_seeds.h"

int main(int argc, char** argv) {
  // Exactly one argument, the corpus folder, is accepted; anything else prints usage and exits
  // with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  installSubsystemLinks();
  const std::string root = std::string(argv[1]) + "/";
  int written = 0;
  for (const std::string& target : fuzzTargetNames()) {
    for (const FuzzSeed& seed : buildFuzzSeeds(target)) {
      const std::string path = root + target + "/" + seed.name;
      // The first file that cannot be written stops the run with exit code 1; seeds already
      // written stay on disk.
      if (!writeGameFile(path, seed.bytes)) {
        std::fprintf(stderr, "make_fuzz_corpus: cannot write %s\n", path.c_str());
        return 1;
      }
      ++written;
    }
  }
  // The count adds up the seeds of all targets.
  std::printf("%d seeds written to %s\n", written, argv[1]);
  return 0;
}
