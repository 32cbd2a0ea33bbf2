#pragma once
// For a test's fresh process (fresh_process.h): an address-space limit a
// little above what the process holds, then blocks of every size taken till
// none fits, so that any allocation after it fails. Never undone: the
// process ends without its destructors afterwards.

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <new>

inline void fillAddressSpace() {
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{16} << 20);
  const rlimit space{limit, limit};
  ::setrlimit(RLIMIT_AS, &space);
  // Held in a list kept inside the blocks themselves.
  struct Block {
    Block* next;
  };
  Block* held = nullptr;
  for (size_t size : {size_t{1} << 16, size_t{4096}, size_t{256}, size_t{32}}) {
    for (;;) {
      try {
        auto* block = static_cast<Block*>(::operator new(size));
        block->next = held;
        held = block;
      } catch (const std::bad_alloc&) {
        break;
      }
    }
  }
}
