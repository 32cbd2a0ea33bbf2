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
#include "platform/thread_limits.h"

namespace {

// The size of the address space this process holds now.
size_t addressSpaceHeld() {
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return static_cast<size_t>(pages) * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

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
// One thread for the user, which this process already has (root, whom the
// limit does not bind, becomes nobody first). False when it cannot be set.
bool limitTheUserToOneThread() {
  if (::geteuid() == 0) {
    [[maybe_unused]] const int groups = ::setgroups(0, nullptr);
    [[maybe_unused]] const int group = ::setresgid(65534, 65534, 65534);
    [[maybe_unused]] const int user = ::setresuid(65534, 65534, 65534);
  }
  const rlimit one{1, 1};
  return ::setrlimit(RLIMIT_NPROC, &one) == 0;
}

// Room for a few small blocks, none for a thread's stack. False when it
// cannot be set.
bool limitTheAddressSpaceToWhatIsHeld() {
  const size_t held = addressSpaceHeld();
  const rlim_t limit = held + (rlim_t{1} << 20);
  const rlimit space{limit, limit};
  return held != 0 && ::setrlimit(RLIMIT_AS, &space) == 0;
}

void startUnderAThreadLimit() {
  if (!limitTheUserToOneThread()) ::_exit(10);
  exitWithStartOutcome(KitThreadStart::noThread);
}

void startUnderAnAddressSpaceLimit() {
  if (!limitTheAddressSpaceToWhatIsHeld()) ::_exit(10);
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

// A start the system refused is laid to a limit on threads only when one
// is reached, or so nearly that threads which ended since may have made
// room under it while memory has room to spare. Room for a stack alone
// says nothing: a thread takes more, and others take memory meanwhile.
// Each row is a real start the system refuses, under a real limit (on the
// user's threads, with room; on the address space, without), while the
// limits are read as the row gives them; in a fresh process per kind of
// limit, as limits are never undone.
constexpr long kNear = kit_thread_start_detail::kThreadsNearALimit;
struct LimitRow {
  long threadsLeft;
  KitThreadStart expected;
};
long rowThreadsLeft = kNoThreadLimit;
long readRowThreadsLeft() noexcept { return rowThreadsLeft; }

// Ends the process with 0 when every row's start failed as the row says,
// else with 1 + the first row that did not.
template <size_t rows>
void exitWithRowOutcomes(const LimitRow (&table)[rows]) {
  kit_thread_start_detail::readThreadLimitsWith(readRowThreadsLeft);
  for (size_t row = 0; row < rows; ++row) {
    rowThreadsLeft = table[row].threadsLeft;
    std::thread thread;
    const KitThreadStart outcome = kitStartThread("writer", thread, [] {});
    if (thread.joinable()) thread.join();
    if (outcome != table[row].expected) {
      std::fprintf(stderr, "%ld left: outcome %d\n", table[row].threadsLeft, static_cast<int>(outcome));
      ::_exit(1 + static_cast<int>(row));
    }
  }
  ::_exit(0);
}

void startsWithRoomUnderAThreadLimit() {
  static const LimitRow table[] = {
      {0, KitThreadStart::noThread},
      {1, KitThreadStart::noThread},
      {kNear, KitThreadStart::noThread},
      {kNear + 1, KitThreadStart::noMemory},
      {kNoThreadLimit, KitThreadStart::noMemory},
  };
  if (!limitTheUserToOneThread()) ::_exit(100);
  exitWithRowOutcomes(table);
}

void startsWithoutRoomUnderAnAddressSpaceLimit() {
  static const LimitRow table[] = {
      {0, KitThreadStart::noThread},
      {-2, KitThreadStart::noThread},
      {1, KitThreadStart::noMemory},
      {kNear, KitThreadStart::noMemory},
      {kNoThreadLimit, KitThreadStart::noMemory},
  };
  if (!limitTheAddressSpaceToWhatIsHeld()) ::_exit(100);
  exitWithRowOutcomes(table);
}

TEST_F(ThreadStartUnderLimitsTest, ARefusedStartWithRoomIsLaidToALimitOnlyNearOne) {
  EXPECT_EXIT(startsWithRoomUnderAThreadLimit(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ThreadStartUnderLimitsTest, ARefusedStartWithoutRoomIsLaidToALimitOnlyAtOne) {
  if (kKitAddressSanitizer || kKitThreadSanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
  EXPECT_EXIT(startsWithoutRoomUnderAnAddressSpaceLimit(), ::testing::ExitedWithCode(0), "");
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

// Sets both the soft and the hard limit of `resource`.
void limitTo(int resource, rlim_t most) {
  rlimit limit{};
  limit.rlim_cur = most;
  limit.rlim_max = most;
  ::setrlimit(resource, &limit);
}

// Address space with room for a stack but not for a thread's worth, and
// no limit on threads near: memory ran out, whatever a stack-sized probe
// would find.
TEST_F(ThreadStartWithoutMemoryTest, MemoryShortOfAThreadIsNotTakenForAThreadLimit) {
  if (kKitAddressSanitizer || kKitThreadSanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
  EXPECT_EXIT(
      {
        // Where the user's limit may be raised, none is near.
        limitTo(RLIMIT_NPROC, RLIM_INFINITY);
        limitTo(RLIMIT_AS, addressSpaceHeld() + (rlim_t{12} << 20));
        std::_Exit(kit_thread_start_detail::failureOfSystemError() == KitThreadStart::noMemory ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A user at its limit on tasks is at a limit on threads, with or without
// memory to spare. Root, which that limit does not bind, becomes another
// user first (the fresh process only).
TEST_F(ThreadStartWithoutMemoryTest, AUserAtItsLimitOnTasksIsAtAThreadLimit) {
  EXPECT_EXIT(
      {
        limitTo(RLIMIT_NPROC, 1);
        if (::getuid() == 0 && ::setresuid(65534, 65534, 65534) != 0) std::_Exit(2);
        const bool atLimit = kitThreadsLeftUnderLimits() <= 0;
        std::_Exit(atLimit && kit_thread_start_detail::failureOfSystemError() == KitThreadStart::noThread ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
