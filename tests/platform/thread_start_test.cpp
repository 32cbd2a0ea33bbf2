// A thread start that fails (no thread to give, or no room for one) fails
// where it is: the caller learns which, and a start made where nobody can
// catch (on a spare thread, in a free called from a destructor) never ends
// the program. A test refuses the starts of one kind only.
#include "platform/thread_start.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/attention.h"
#include "platform/large_memory.h"
#include "platform/sanitizer.h"
#include "platform/spare_threads.h"

namespace {

// What the system's own refusal is taken for, as the caller then says it
// (the sound mixer's "no thread" ends the run with its own status; no room
// ends it as memory running out does): a limit on the user's threads is no
// thread, an address-space limit no room, and the caller's thread is left
// as it was. Each in a fresh process, since the limits are never undone.
class ThreadStartUnderLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void exitWithStartOutcome(KitThreadStart expected) {
  std::thread thread;
  std::atomic<bool> ran{false};
  const KitThreadStart outcome = kitStartThread("writer", thread, [&ran] { ran = true; });
  const bool untouched = !thread.joinable();
  if (thread.joinable()) thread.join();
  ::_exit(outcome == expected && untouched && !ran.load() ? 0 : 1 + static_cast<int>(outcome));
}

// A limit on threads does not bind root: the process becomes an ordinary
// user first (where it cannot, it is not the real root either, and the
// limit binds as it is). The user runs this process already: no thread
// more.
void startUnderAThreadLimit() {
  if (::geteuid() == 0) {
    [[maybe_unused]] const int groups = ::setgroups(0, nullptr);
    [[maybe_unused]] const int group = ::setresgid(65534, 65534, 65534);
    [[maybe_unused]] const int user = ::setresuid(65534, 65534, 65534);
  }
  const rlimit one{1, 1};
  if (::setrlimit(RLIMIT_NPROC, &one) != 0) ::_exit(10);
  exitWithStartOutcome(KitThreadStart::noThread);
}

// Room for a few small blocks, none for a thread's stack.
void startUnderAnAddressSpaceLimit() {
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 20);
  const rlimit space{limit, limit};
  if (pages == 0 || ::setrlimit(RLIMIT_AS, &space) != 0) ::_exit(10);
  exitWithStartOutcome(KitThreadStart::noMemory);
}

TEST_F(ThreadStartUnderLimitsTest, AThreadLimitIsNoThread) {
  EXPECT_EXIT(startUnderAThreadLimit(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ThreadStartUnderLimitsTest, AnAddressSpaceLimitIsNoRoom) {
  if (kKitAddressSanitizer || kKitThreadSanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
  EXPECT_EXIT(startUnderAnAddressSpaceLimit(), ::testing::ExitedWithCode(0), "");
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
