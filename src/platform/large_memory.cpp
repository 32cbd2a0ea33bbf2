#include "platform/large_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sanitizer.h"
#include "platform/thread_start.h"

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kPage = size_t{4} << 10;

// The bytes a block of its own maps: whole huge pages where they waste at
// most a quarter of the block (a 1280 x 720 screen of pixels, 3.5 MiB, in
// 4 MiB); otherwise the huge pages that fit and the rest in 4 KiB pages
// (a 640 x 480 picture's row-paired copy, 2.4 MiB, in one huge page and
// about 100 small ones rather than 600), so no block takes much more than
// it asks.
size_t mappedBytes(size_t bytes) {
  const size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  return whole - bytes <= bytes / 4 ? whole : (bytes + kPage - 1) / kPage * kPage;
}

// Freed blocks kept for the next allocation of the same size: loads come
// again with the same files (every title pass reloads the databases), and
// a kept block's pages need neither faulting in nor clearing again. After
// a moment kept the pages are handed back lazily (the system takes them
// whenever it needs memory, and a taken page reads as zeros when touched
// again), so keeping a block holds no memory the system wants for longer
// than that moment. The advice is not given at once because it costs as
// much as filling the block again (each huge page's mapping is rewritten
// and flushed from every core), which a block taken back soon after, as a
// reload's is, would pay for nothing.
struct KeptBlock {
  void* block;
  size_t size;
  std::chrono::steady_clock::time_point keptAt;
  bool advised;
};
constexpr size_t kMostKeptBlocks = 8;
constexpr size_t kMostKeptBytes = size_t{256} << 20;

// Never destroyed: the thread that advises may still run at exit.
struct KeptMemory {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<KeptBlock> blocks;
  std::chrono::milliseconds hold{1000};
  bool adviserStarted = false;
  bool adviserMissing = false;
};
KeptMemory& kept = *new KeptMemory;

// Under the lock; a few blocks at most, so summed when asked.
size_t keptBytes() {
  size_t bytes = 0;
  for (const KeptBlock& block : kept.blocks) bytes += block.size;
  return bytes;
}

void advise(KeptBlock& block) {
  if (block.advised) return;
  ::madvise(block.block, block.size, MADV_FREE);
  block.advised = true;
}

// Advises each kept block once it has been kept for the hold, sleeping
// until the next one is due.
[[noreturn]] void adviseKeptBlocks() {
  std::unique_lock<std::mutex> hold(kept.lock);
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    auto due = std::chrono::steady_clock::time_point::max();
    for (KeptBlock& block : kept.blocks) {
      if (block.advised) continue;
      if (now - block.keptAt >= kept.hold)
        advise(block);
      else
        due = std::min(due, block.keptAt + kept.hold);
    }
    if (due == std::chrono::steady_clock::time_point::max())
      kept.changed.wait(hold);
    else
      kept.changed.wait_until(hold, due);
  }
}

// Under the lock. Without a thread to advise later, blocks are advised
// as they are kept.
void startAdviser() {
  if (kept.adviserStarted || kept.adviserMissing) return;
  kept.adviserStarted = kitTryStartDetachedThread("memory adviser", adviseKeptBlocks);
  kept.adviserMissing = !kept.adviserStarted;
}

void* takeKeptBlock(size_t size) {
  std::lock_guard<std::mutex> hold(kept.lock);
  for (size_t i = kept.blocks.size(); i-- > 0;) {
    if (kept.blocks[i].size != size) continue;
    void* block = kept.blocks[i].block;
    kept.blocks.erase(kept.blocks.begin() + static_cast<std::ptrdiff_t>(i));
    return block;
  }
  return nullptr;
}

void keepBlock(void* block, size_t size) {
  std::vector<KeptBlock> dropped;
  {
    std::lock_guard<std::mutex> hold(kept.lock);
    startAdviser();
    kept.blocks.push_back({block, size, std::chrono::steady_clock::now(), false});
    if (kept.adviserMissing) advise(kept.blocks.back());
    // The oldest go first.
    while (kept.blocks.size() > kMostKeptBlocks || keptBytes() > kMostKeptBytes) {
      dropped.push_back(kept.blocks.front());
      kept.blocks.erase(kept.blocks.begin());
    }
  }
  kept.changed.notify_all();
  for (const KeptBlock& old : dropped) ::munmap(old.block, old.size);
}

}  // namespace

// Below a huge page the heap serves: there would be none to save faults.
// Under AddressSanitizer every block does, where the sanitizer checks its
// bounds: past a buffer's end inside a block of huge pages it could not
// see a stray read or write (a damaged file read, a turned draw's sample).
bool kitLargeMemoryInHugePages(size_t bytes) { return !kKitAddressSanitizer && bytes >= kHugePage; }

void* kitAllocLargeMemory(size_t bytes) {
  if (!kitLargeMemoryInHugePages(bytes)) return std::malloc(bytes == 0 ? 1 : bytes);
  const size_t size = mappedBytes(bytes);
  if (void* kept = takeKeptBlock(size)) return kept;
  // One huge page more than needed, so an aligned run can be cut out.
  const size_t mapped = size + kHugePage;
  void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(raw, aligned - start);
  const uintptr_t end = start + mapped;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void kitFreeLargeMemory(void* block, size_t bytes) {
  if (block == nullptr) return;
  if (!kitLargeMemoryInHugePages(bytes)) {
    std::free(block);
    return;
  }
  keepBlock(block, mappedBytes(bytes));
}

void kitReleaseKeptLargeMemory() {
  std::vector<KeptBlock> dropped;
  {
    std::lock_guard<std::mutex> hold(kept.lock);
    dropped.swap(kept.blocks);
  }
  for (const KeptBlock& old : dropped) ::munmap(old.block, old.size);
}

void kitSetKeptLargeMemoryHold(std::chrono::milliseconds hold) {
  {
    std::lock_guard<std::mutex> lock(kept.lock);
    kept.hold = hold;
  }
  kept.changed.notify_all();
}

void* kitAllocZeroedPages(size_t bytes) {
  void* block = ::mmap(nullptr, bytes == 0 ? 1 : bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void kitFreeZeroedPages(void* block, size_t bytes) {
  if (block != nullptr) ::munmap(block, bytes == 0 ? 1 : bytes);
}
