#include "platform/thread_start.h"

#include <pthread.h>
#include <sys/mman.h>

#include <cerrno>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>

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

void checkStart(const char* name) {
  if (!refusing.load()) return;
  Refusal& r = refusal();
  const std::lock_guard<std::mutex> hold(r.lock);
  if (r.toRefuse <= 0 || !sameName(r.name, name)) return;
  if (r.toPass > 0) {
    --r.toPass;
    return;
  }
  --r.toRefuse;
  ++r.refused;
  if (r.as == KitThreadStart::noMemory) throw std::bad_alloc();
  throw std::system_error(EAGAIN, std::generic_category(), "thread start refused");
}

// The system says EAGAIN both when the user has no thread left and when
// the new thread's stack does not fit: a stack's worth of address space,
// asked for and given back at once, tells them apart.
KitThreadStart failureOfSystemError() {
  size_t stack = size_t{8} << 20;
  pthread_attr_t attributes;
  if (pthread_getattr_default_np(&attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
  }
  void* room = ::mmap(nullptr, stack, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) return KitThreadStart::noMemory;
  ::munmap(room, stack);
  return KitThreadStart::noThread;
}

}  // namespace kit_thread_start_detail
