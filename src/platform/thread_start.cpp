#include "platform/thread_start.h"

#include <atomic>
#include <cerrno>

namespace {

// Starts still to let through, and starts then to refuse: read by every
// thread that starts one, so a start made on another thread is refused too.
std::atomic<int> startsToPass{0};
std::atomic<int> startsToRefuse{0};
std::atomic<int> startsRefused{0};

}  // namespace

void kitRefuseThreadStarts(int count, int after) {
  startsToPass.store(count > 0 ? after : 0);
  startsToRefuse.store(count > 0 ? count : 0);
  startsRefused.store(0);
}

int kitRefusedThreadStarts() { return startsRefused.load(); }

void kitCheckThreadStart() {
  if (startsToRefuse.load(std::memory_order_relaxed) <= 0) return;
  for (int pass = startsToPass.load(); pass > 0;)
    if (startsToPass.compare_exchange_weak(pass, pass - 1)) return;
  for (int refuse = startsToRefuse.load(); refuse > 0;) {
    if (startsToRefuse.compare_exchange_weak(refuse, refuse - 1)) {
      startsRefused.fetch_add(1);
      throw std::system_error(EAGAIN, std::generic_category(), "thread start refused");
    }
  }
}
