#include "platform/large_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Below this the heap serves: the pages saved would not pay for the calls.
constexpr size_t kLargeBlock = size_t{4} << 20;

size_t roundedToHugePages(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// Freed blocks kept for the next allocation of the same size: loads come
// again with the same files (every title pass reloads the databases), and
// a kept block's pages need neither faulting in nor clearing again. The
// pages are handed back lazily (the system takes them whenever it needs
// memory, and a taken page reads as zeros when touched again), so keeping
// a block holds no memory the system wants.
struct KeptBlock {
  void* block;
  size_t size;
};
constexpr size_t kMostKeptBlocks = 8;
constexpr size_t kMostKeptBytes = size_t{256} << 20;

std::mutex keptLock;
std::vector<KeptBlock> keptBlocks;
size_t keptBytes = 0;

void* takeKeptBlock(size_t size) {
  std::lock_guard<std::mutex> hold(keptLock);
  for (size_t i = keptBlocks.size(); i-- > 0;) {
    if (keptBlocks[i].size != size) continue;
    void* block = keptBlocks[i].block;
    keptBlocks.erase(keptBlocks.begin() + static_cast<std::ptrdiff_t>(i));
    keptBytes -= size;
    return block;
  }
  return nullptr;
}

// False when the block is not kept (the caller unmaps it).
bool keepBlock(void* block, size_t size) {
  if (::madvise(block, size, MADV_FREE) != 0) return false;
  std::vector<KeptBlock> dropped;
  {
    std::lock_guard<std::mutex> hold(keptLock);
    keptBlocks.push_back({block, size});
    keptBytes += size;
    // The oldest go first.
    while (keptBlocks.size() > kMostKeptBlocks || keptBytes > kMostKeptBytes) {
      dropped.push_back(keptBlocks.front());
      keptBytes -= keptBlocks.front().size;
      keptBlocks.erase(keptBlocks.begin());
    }
  }
  for (const KeptBlock& old : dropped) ::munmap(old.block, old.size);
  return true;
}

}  // namespace

void* kitAllocLargeMemory(size_t bytes) {
  if (bytes < kLargeBlock) return std::malloc(bytes == 0 ? 1 : bytes);
  const size_t size = roundedToHugePages(bytes);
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
  if (bytes < kLargeBlock) {
    std::free(block);
    return;
  }
  const size_t size = roundedToHugePages(bytes);
  if (!keepBlock(block, size)) ::munmap(block, size);
}

void kitReleaseKeptLargeMemory() {
  std::vector<KeptBlock> dropped;
  {
    std::lock_guard<std::mutex> hold(keptLock);
    dropped.swap(keptBlocks);
    keptBytes = 0;
  }
  for (const KeptBlock& old : dropped) ::munmap(old.block, old.size);
}
