#include "platform/attention.h"

#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/thread_start.h"

namespace {

std::atomic<bool> ticksOn{false};

// Touches nothing but atomics of static storage, so the process may end
// at any moment, by any road, while it sleeps.
void tickForever() {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kAttentionTickMs));
    if (ticksOn.load(std::memory_order_relaxed)) kitRaiseAttention();
  }
}

}  // namespace

void kitSetAttentionTicks(bool on) {
  ticksOn.store(on, std::memory_order_relaxed);
  if (!on) return;
  static std::once_flag started;
  std::call_once(started, [] {
    try {
      kitNewThread(tickForever).detach();
    } catch (const std::system_error&) {
      // No thread to spare: signals still raise the flag.
    }
  });
}
