#include "platform/thread_start.h"

#include <pthread.h>
#include <sys/mman.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/thread_limits.h"

namespace {

// A test's refusal: the starts of one name (or of all) to let through and
// then to refuse. Starts are rare, so a lock costs nothing that counts; the
// flag spares the lock while no test refuses anything.
struct Refusal {
  std::mutex lock;
  const char* name = nullptr;
  int toPass = 0;
  int toRefuse = 0;
  int refused = 0;
  KitThreadStart as = KitThreadStart::noThread;
};
Refusal& refusal() {
  static Refusal* const instance = new Refusal;  // used by threads to the end
  return *instance;
}
std::atomic<bool> refusing{false};

bool sameName(const char* a, const char* b) { return a == nullptr || (b != nullptr && std::strcmp(a, b) == 0); }

}  // namespace

void kitRefuseThreadStarts(const char* name, int count, int after, KitThreadStart as) {
  Refusal& r = refusal();
  const std::lock_guard<std::mutex> hold(r.lock);
  r.name = name;
  r.toPass = count > 0 ? after : 0;
  r.toRefuse = count > 0 ? count : 0;
  r.refused = 0;
  r.as = as;
  refusing.store(r.toRefuse > 0);
}

int kitRefusedThreadStarts() {
  Refusal& r = refusal();
  const std::lock_guard<std::mutex> hold(r.lock);
  return r.refused;
}

namespace kit_thread_start_detail {

KitThreadStart refusedStart(const char* name) {
  if (!refusing.load()) return KitThreadStart::started;
  Refusal& r = refusal();
  const std::lock_guard<std::mutex> hold(r.lock);
  if (r.toRefuse <= 0 || !sameName(r.name, name)) return KitThreadStart::started;
  if (r.toPass > 0) {
    --r.toPass;
    return KitThreadStart::started;
  }
  --r.toRefuse;
  ++r.refused;
  return r.as;
}

namespace {

std::atomic<long (*)() noexcept> threadLimitReader{nullptr};

long threadsLeftUnderLimits() noexcept {
  const auto reader = threadLimitReader.load();
  return reader ? reader() : kitThreadsLeftUnderLimits();
}

KitThreadStart failureOfStart(long threadsLeft, bool roomWithMargin) {
  if (threadsLeft <= 0) return KitThreadStart::noThread;
  if (threadsLeft <= kThreadsNearALimit && roomWithMargin) return KitThreadStart::noThread;
  return KitThreadStart::noMemory;
}

}  // namespace

void readThreadLimitsWith(long (*reader)() noexcept) { threadLimitReader.store(reader); }

// The system says EAGAIN both when a limit on threads is reached and when
// the new thread does not fit in memory. Only the limits tell: room for a
// stack alone says little, as a thread needs more (its guard page, its
// thread-local block, an allocator arena of its own) and other threads
// take memory meanwhile. Near a limit, where threads that ended since may
// have made room under it, room for a stack with a wide margin is asked.
KitThreadStart failureOfSystemError() {
  const long threadsLeft = threadsLeftUnderLimits();
  if (threadsLeft > kThreadsNearALimit) return KitThreadStart::noMemory;
  size_t stack = size_t{8} << 20;
  pthread_attr_t attributes;
  if (pthread_getattr_default_np(&attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
  }
  // An allocator arena reserves 64 MiB of address space.
  const size_t wanted = stack + (size_t{64} << 20);
  void* room = ::mmap(nullptr, wanted, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  const bool fits = room != MAP_FAILED;
  if (fits) ::munmap(room, wanted);
  return failureOfStart(threadsLeft, fits);
}

}  // namespace kit_thread_start_detail
