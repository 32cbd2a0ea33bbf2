/*
 * Keeps the log's switch and file name in one lazily made state under one mutex, which also keeps
 * lines from different threads from mixing on standard error. kitLogAdd writes only while enabled;
 * kitPrintNotice writes whatever the switch says.
 */
#include "platform/log.h"

#include <cstdio>
#include <mutex>

namespace {
struct LogState {
  std::mutex lock;
  bool enabled = false;
  std::string file;
};
LogState& logState() {
  static LogState s;
  return s;
}
}  // namespace

int kitSetLogEnabled(int enabled) {
  LogState& s = logState();
  std::lock_guard guard(s.lock);
  s.enabled = enabled != 0;
  return 0;
}

int kitIsLogEnabled() {
  LogState& s = logState();
  std::lock_guard guard(s.lock);
  return s.enabled ? 1 : 0;
}

void kitSetLogFile(const std::string& path) {
  LogState& s = logState();
  std::lock_guard guard(s.lock);
  s.file = path;
}

int kitLogAdd(const std::string& utf8Text) {
  LogState& s = logState();
  std::lock_guard guard(s.lock);
  if (!s.enabled) return 0;
  std::fputs(utf8Text.c_str(), stderr);
  if (!s.file.empty()) {
    // Opened for appending and closed on each call, so a newly named file takes effect at the next
    // text; one that cannot be opened is skipped.
    if (FILE* f = std::fopen(s.file.c_str(), "ab")) {
      std::fwrite(utf8Text.data(), 1, utf8Text.size(), f);
      std::fclose(f);
    }
  }
  return 0;
}

void kitPrintNotice(const std::string& utf8Line) {
  LogState& s = logState();
  std::lock_guard guard(s.lock);
  std::fprintf(stderr, "%s\n", utf8Line.c_str());
}
