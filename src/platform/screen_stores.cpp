#include "platform/screen_stores.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>

#include "platform/spare_threads.h"

namespace {

constexpr int64_t kPreparedMinPixels = 64 * 1024;
constexpr int kPreparedStores = 2;

// A store whose block could not be had is given up: it stays unprepared,
// and its taker makes its own (or finds memory short itself).
enum class StoreState { waiting, filling, ready, taken, givenUp };

// Shared with the task, which may run after the stores were given up.
struct PreparedStores {
  std::mutex lock;
  std::condition_variable filled;
  int width = 0;
  int height = 0;
  StoreState state[kPreparedStores] = {};
  KitPixelVector store[kPreparedStores];
};

struct Current {
  std::mutex lock;
  std::shared_ptr<PreparedStores> stores;
};

Current& current() {
  static Current* const instance = new Current;  // tasks may outlive the statics
  return *instance;
}

void fillStores(PreparedStores& p) {
  const size_t count = static_cast<size_t>(p.width) * p.height;
  for (int i = 0; i < kPreparedStores; ++i) {
    {
      std::lock_guard<std::mutex> hold(p.lock);
      if (p.state[i] != StoreState::waiting) continue;
      p.state[i] = StoreState::filling;
    }
    KitPixelVector store;
    bool made = true;
    try {
      store.assign(count, 0xFF000000u);
    } catch (const std::bad_alloc&) {
      made = false;
    } catch (const std::length_error&) {
      made = false;
    }
    {
      std::lock_guard<std::mutex> hold(p.lock);
      p.store[i] = std::move(store);
      p.state[i] = made ? StoreState::ready : StoreState::givenUp;
      // Memory is short: the other store would fail the same way.
      if (!made)
        for (StoreState& other : p.state)
          if (other == StoreState::waiting) other = StoreState::givenUp;
    }
    p.filled.notify_all();
  }
}

}  // namespace

void kitPrepareScreenStores(int width, int height) {
  std::shared_ptr<PreparedStores> p;
  if (width > 0 && height > 0 && int64_t{width} * height >= kPreparedMinPixels) {
    p = std::make_shared<PreparedStores>();
    p->width = width;
    p->height = height;
  }
  {
    std::lock_guard<std::mutex> hold(current().lock);
    current().stores = p;
  }
  if (p) kitRunOnSpareThreads([p] { fillStores(*p); }, kPreparedStores);
}

KitPixelVector kitTakeScreenStore(int width, int height) {
  std::shared_ptr<PreparedStores> stores;
  {
    std::lock_guard<std::mutex> hold(current().lock);
    stores = current().stores;
  }
  if (!stores || stores->width != width || stores->height != height) return {};
  PreparedStores& p = *stores;
  std::unique_lock<std::mutex> hold(p.lock);
  // A ready one first; then one not begun, claimed so the task leaves it;
  // only then one being filled, which will be done sooner than a new one.
  for (const StoreState wanted : {StoreState::ready, StoreState::waiting, StoreState::filling}) {
    for (int i = 0; i < kPreparedStores; ++i) {
      if (p.state[i] != wanted) continue;
      if (wanted == StoreState::filling) {
        p.filled.wait(hold, [&] { return p.state[i] != StoreState::filling; });
        if (p.state[i] != StoreState::ready) continue;
      }
      p.state[i] = StoreState::taken;
      return std::move(p.store[i]);
    }
  }
  hold.unlock();
  std::lock_guard<std::mutex> forget(current().lock);
  if (current().stores == stores) current().stores.reset();  // all taken
  return {};
}
