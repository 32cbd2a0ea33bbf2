// Time that is not the program's own (the user reading a box, the process
// stopped) is noted in spans, and asked about from a frame's start.

#include "platform/attention.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace {

constexpr int64_t kSecond = 1'000'000;

TEST(TimeAwayTest, OnlyThePartOfASpanAfterTheStartCounts) {
  KitManualClock clock(100 * kSecond);
  KitScopedClock scoped(clock);
  struct Span {
    int64_t begin, end;
  };
  struct Case {
    const char* name;
    std::vector<Span> spans;
    int64_t since;
    int64_t away;
  };
  const Case cases[] = {
      {"wholly after", {{10 * kSecond, 20 * kSecond}}, 5 * kSecond, 10 * kSecond},
      {"across the start", {{10 * kSecond, 20 * kSecond}}, 15 * kSecond, 5 * kSecond},
      {"wholly before", {{10 * kSecond, 20 * kSecond}}, 25 * kSecond, 0},
      {"up to now at most", {{90 * kSecond, 150 * kSecond}}, 0, 10 * kSecond},
      {"several", {{10 * kSecond, 11 * kSecond}, {30 * kSecond, 33 * kSecond}, {50 * kSecond, 50 * kSecond}},
       0, 4 * kSecond},
      {"empty and reversed spans are none", {{40 * kSecond, 40 * kSecond}, {60 * kSecond, 50 * kSecond}}, 0, 0},
      {"overlapping spans count once", {{10 * kSecond, 20 * kSecond}, {15 * kSecond, 30 * kSecond}}, 0, 20 * kSecond},
      {"a span inside another counts once", {{10 * kSecond, 40 * kSecond}, {20 * kSecond, 30 * kSecond}}, 0,
       30 * kSecond},
      {"a span joining two", {{10 * kSecond, 20 * kSecond}, {30 * kSecond, 40 * kSecond}, {15 * kSecond, 35 * kSecond}},
       12 * kSecond, 28 * kSecond},
  };
  for (const Case& c : cases) {
    kitForgetTimeAway();
    for (const Span& s : c.spans) kitNoteTimeAway(s.begin, s.end);
    EXPECT_EQ(kitTimeAwaySince(c.since), c.away) << c.name;
  }
  kitForgetTimeAway();
  EXPECT_EQ(kitTimeAwaySince(0), 0);
}

TEST(TimeAwayTest, ManySpansKeepTheirSum) {
  KitManualClock clock(1000 * kSecond);
  KitScopedClock scoped(clock);
  kitForgetTimeAway();
  // Far more than are kept one by one: the oldest merge, and lose nothing
  // of a frame that began before them all.
  for (int64_t i = 0; i < 100; ++i) kitNoteTimeAway(10 * i * kSecond, (10 * i + 2) * kSecond);
  EXPECT_EQ(kitTimeAwaySince(0), 200 * kSecond);
  // The newest are still kept one by one.
  EXPECT_EQ(kitTimeAwaySince(985 * kSecond), 2 * kSecond);
  kitForgetTimeAway();
}

// An old span away, then the script's own time, then more short boxes than
// are kept one by one: none of the old span may count after the start.
TEST(TimeAwayTest, SpansBeforeTheStartNeverCount) {
  constexpr int64_t kStart = 180 * kSecond;
  constexpr int kBoxes = 40;
  for (const bool askedAtTheStart : {true, false}) {
    SCOPED_TRACE(askedAtTheStart ? "asked at the start, as a frame's scripts do" : "not asked before");
    KitManualClock clock(kStart);
    KitScopedClock scoped(clock);
    kitForgetTimeAway();
    kitNoteTimeAway(0, 99 * kSecond);
    if (askedAtTheStart) {
      EXPECT_EQ(kitTimeAwaySince(kStart), 0);
    }
    clock.advanceMs(80'000);
    for (int i = 0; i < kBoxes; ++i) {
      const int64_t begin = kitGetUs();
      clock.advanceMs(300);
      kitNoteTimeAway(begin, kitGetUs());
      clock.advanceMs(100);
    }
    const int64_t away = kitTimeAwaySince(kStart);
    // Asked at the start, the old span can go whole; otherwise it merges
    // with the first boxes and takes some of their time with it.
    if (askedAtTheStart) {
      EXPECT_EQ(away, kBoxes * 300'000);
    } else {
      EXPECT_LE(away, kBoxes * 300'000);
      EXPECT_GE(away, (kBoxes - 10) * 300'000);
    }
  }
  kitForgetTimeAway();
}

// A wait on the user is away once, a stop while it waited included. That a
// box that never showed is not away is seen where it matters, in the
// frame's time bound (ScriptWatchTest).
TEST(TimeAwayTest, AnAnsweredWaitIsAwayOnce) {
  struct Case {
    const char* name;
    int64_t stoppedMs;  // the process stopped this long while the box was up
  };
  const Case cases[] = {
      {"a box shown and answered", 0},
      {"stopped while the box was up", 11'000},
  };
  for (const Case& c : cases) {
    KitManualClock clock(kSecond);
    KitScopedClock scoped(clock);
    kitForgetTimeAway();
    EXPECT_TRUE(kitWaitOnUser([&] {
      clock.advanceMs(30'000);
      kitNoteStopped(c.stoppedMs * 1000);
      return true;
    })) << c.name;
    EXPECT_EQ(kitTimeAwaySince(kSecond), 30 * kSecond) << c.name;
  }
  kitForgetTimeAway();
}

// A process stopped from outside (SIGSTOP, as Ctrl+Z or a debugger do) finds
// the stop away once it runs again: its ticker woke that much too late. A
// forked copy runs the ticker on the real clock; we stop it for two seconds.
TEST(StoppedProcessTest, TheTickerSeesTheStop) {
  int ready[2], go[2], result[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(result), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    kitSetAttentionTicks(true);
    kitForgetTimeAway();
    const int64_t start = kitGetUs();
    // The ticker has run once the flag comes up.
    kitClearAttention();
    while (!kitAttentionRaised()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const char byte = 1;
    char in = 0;
    if (write(ready[1], &byte, 1) != 1 || read(go[0], &in, 1) != 1) _exit(2);
    const int64_t away = kitTimeAwaySince(start);
    _exit(write(result[1], &away, sizeof away) == static_cast<ssize_t>(sizeof away) ? 0 : 3);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(kill(child, SIGSTOP), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_EQ(kill(child, SIGCONT), 0);
  ASSERT_EQ(write(go[1], &byte, 1), 1);
  int64_t away = -1;
  ASSERT_EQ(read(result[0], &away, sizeof away), static_cast<ssize_t>(sizeof away));
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_GE(away, 1'500'000);
  EXPECT_LT(away, 60 * kSecond);
  for (int fd : {ready[0], ready[1], go[0], go[1], result[0], result[1]}) close(fd);
}

}  // namespace
