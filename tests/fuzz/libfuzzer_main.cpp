// The libFuzzer front of one target; the build names the entry.

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KOVA_FUZZ_ENTRY(data, size);
  return 0;
}
