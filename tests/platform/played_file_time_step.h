#pragma once
// Plays a file system that keeps its times in coarse steps, on whatever
// file system the tests run: every stamp the file layer reads is cut to
// the step and judged by it, for the life of the guard.

#include <cstdint>

#include "platform/file_paths.h"

class PlayedFileTimeStep {
 public:
  explicit PlayedFileTimeStep(int64_t stepNs) { kitPlayFileTimeStep(stepNs); }
  ~PlayedFileTimeStep() { kitPlayFileTimeStep(0); }
  PlayedFileTimeStep(const PlayedFileTimeStep&) = delete;
  PlayedFileTimeStep& operator=(const PlayedFileTimeStep&) = delete;
};
