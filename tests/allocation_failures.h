#pragma once
// Allocations that fail on purpose, for the tests of code that must stay
// whole when memory runs out on its way: the test program replaces the
// global operator new, and a test arms it for one thread at a time. Unarmed,
// every allocation goes on as the library's own would (the new-handler
// included); an armed failure throws std::bad_alloc without calling it.

// Makes the n-th allocation (1: the next) this thread asks for from now
// fail, and only that one; 0 disarms.
void failNthAllocationOfThisThread(long n);
// Whether the failure armed last on this thread has happened.
bool armedAllocationFailed();

// While on, every allocation fails on each thread whose first allocation
// came while it was on (a thread started after it was switched on, that
// is); off, they succeed again. Threads that had allocated before are
// never touched.
void failAllocationsOfNewThreads(bool on);

// Disarms this thread's failure when the scope ends.
struct ArmedAllocationFailure {
  explicit ArmedAllocationFailure(long n) { failNthAllocationOfThisThread(n); }
  ~ArmedAllocationFailure() { failNthAllocationOfThisThread(0); }
  ArmedAllocationFailure(const ArmedAllocationFailure&) = delete;
  ArmedAllocationFailure& operator=(const ArmedAllocationFailure&) = delete;
};
