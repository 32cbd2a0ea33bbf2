// The test program's operator new and delete: malloc and free, as the
// library's own, with a countdown per thread in front. Every non-aligned
// form is replaced together, so that under the address sanitizer a block
// is always freed by the family that allocated it; the aligned forms stay
// the library's, which pairs them itself.
#include "allocation_failures.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Plain thread-locals: constant-initialised, so reading them allocates
// nothing and works at any point of a thread's life.
thread_local long allocationsBeforeFailure = 0;  // 0: unarmed
thread_local bool armedFailureHappened = false;
// 0: not yet seen; 1: made its first allocation while new threads failed;
// 2: otherwise.
thread_local char threadKind = 0;
std::atomic<bool> newThreadsFail{false};

bool failsNow() noexcept {
  if (threadKind == 0) threadKind = newThreadsFail.load(std::memory_order_relaxed) ? 1 : 2;
  if (threadKind == 1 && newThreadsFail.load(std::memory_order_relaxed)) return true;
  if (allocationsBeforeFailure > 0 && --allocationsBeforeFailure == 0) {
    armedFailureHappened = true;
    return true;
  }
  return false;
}

void* allocate(std::size_t size) {
  if (failsNow()) throw std::bad_alloc();
  for (;;) {
    if (void* block = std::malloc(size > 0 ? size : 1)) return block;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* allocateOrNull(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void failNthAllocationOfThisThread(long n) {
  allocationsBeforeFailure = n > 0 ? n : 0;
  armedFailureHappened = false;
}

bool armedAllocationFailed() { return armedFailureHappened; }

void failAllocationsOfNewThreads(bool on) {
  // This thread is not a new one, whatever it asks for next.
  if (threadKind == 0) threadKind = 2;
  newThreadsFail.store(on);
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
