#pragma once
// CPU time of the calling thread: what a benchmark whose work runs on a
// thread of its own (the audio mixer, the synthesizer) reports.

#include <ctime>

inline double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
