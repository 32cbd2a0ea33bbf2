// A thread start that fails (no thread to give, or no room for one) fails
// where it is: the caller learns which, and a start made where nobody can
// catch (on a spare thread, in a free called from a destructor) never ends
// the program. A test refuses the starts of one kind only.
#include "platform/thread_start.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/attention.h"
#include "platform/large_memory.h"
#include "platform/sanitizer.h"
#include "platform/spare_threads.h"

namespace {

TEST(ThreadStartTest, ARefusalStopsOnlyTheStartsItNames) {
  struct Case {
    const char* refused;  // nullptr: every name
    KitThreadStart as;
    const char* started;
    KitThreadStart expected;
  } const cases[] = {
      {"writer", KitThreadStart::noThread, "writer", KitThreadStart::noThread},
      {"writer", KitThreadStart::noMemory, "writer", KitThreadStart::noMemory},
      {"writer", KitThreadStart::noThread, "band worker", KitThreadStart::started},
      {nullptr, KitThreadStart::noThread, "band worker", KitThreadStart::noThread},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.refused ? c.refused : "any") + " refused, " + c.started + " started");
    kitRefuseThreadStarts(c.refused, 1, 0, c.as);
    std::thread thread;
    std::atomic<bool> ran{false};
    EXPECT_EQ(kitStartThread(c.started, thread, [&ran] { ran = true; }), c.expected);
    EXPECT_EQ(thread.joinable(), c.expected == KitThreadStart::started);
    if (thread.joinable()) thread.join();
    EXPECT_EQ(ran.load(), c.expected == KitThreadStart::started);
    EXPECT_EQ(kitRefusedThreadStarts(), c.expected == KitThreadStart::started ? 0 : 1);
    kitRefuseThreadStarts(nullptr, 0);
  }
}

bool waitFor(const std::atomic<int>& count, int wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (count.load() < wanted && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return count.load() >= wanted;
}

// Each in a fresh process, whose threads of the kind are not started yet.
class ThreadStartWithoutMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ThreadStartWithoutMemoryTest, ASpareThreadThatCannotStartTheNextServesAlone) {
  EXPECT_EXIT(
      {
        // The first spare thread starts and, on itself, fails to start the next.
        kitRefuseThreadStarts("spare", 1000, 1, KitThreadStart::noMemory);
        auto runs = std::make_shared<std::atomic<int>>(0);
        kitRunOnSpareThreads([runs] { runs->fetch_add(1); }, 4);
        const bool ran = waitFor(*runs, 4);
        std::exit(ran && kitRefusedThreadStarts() >= 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ThreadStartWithoutMemoryTest, AFreeThatCannotStartTheAdviserAdvisesAtOnce) {
  if (kKitAddressSanitizer) GTEST_SKIP() << "under the sanitizer large blocks come from the heap";
  EXPECT_EXIT(
      {
        kitRefuseThreadStarts("memory adviser", 1000, 0, KitThreadStart::noMemory);
        constexpr size_t kBytes = size_t{8} << 20;
        void* block = kitAllocLargeMemory(kBytes);
        kitFreeLargeMemory(block, kBytes);
        std::exit(block != nullptr && kitRefusedThreadStarts() == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ThreadStartWithoutMemoryTest, NoTickerLeavesTheFlagToSignals) {
  EXPECT_EXIT(
      {
        kitRefuseThreadStarts("ticker", 1000, 0, KitThreadStart::noMemory);
        const bool started = kitStartAttentionTicker();
        kitSetAttentionTicks(true);
        kitSetAttentionTicks(false);
        std::exit(!started && !kitHasAttentionTicker() && kitRefusedThreadStarts() == 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
