#include "platform/thread_limits.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Reads a small file whole into `buffer`, ended by a NUL; false when it
// could not be read (a process that ended meanwhile, say).
bool readLimitFile(int folder, const char* path, char* buffer, size_t size) noexcept {
  const int fd = ::openat(folder, path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t got = 0;
  while (got + 1 < size) {
    const ssize_t n = ::read(fd, buffer + got, size - 1 - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  buffer[got] = '\0';
  return got > 0;
}

// The number that follows `key` at the start of a line of `text`, or -1.
long numberAfterKey(const char* text, const char* key) noexcept {
  const size_t length = std::strlen(key);
  for (const char* line = text; line != nullptr && *line != '\0';) {
    if (std::strncmp(line, key, length) == 0) {
      char* end = nullptr;
      const long value = std::strtol(line + length, &end, 10);
      return end != line + length ? value : -1;
    }
    line = std::strchr(line, '\n');
    if (line != nullptr) ++line;
  }
  return -1;
}

// A file that holds one number, or -1 ("max" included).
long numberInFile(const char* path) noexcept {
  char text[64];
  if (!readLimitFile(AT_FDCWD, path, text, sizeof text)) return -1;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end != text ? value : -1;
}

// Every task (thread) of the system: the figure after the slash in the
// load line.
long tasksOfSystem() noexcept {
  char text[128];
  if (!readLimitFile(AT_FDCWD, "/proc/loadavg", text, sizeof text)) return -1;
  const char* slash = std::strchr(text, '/');
  return slash != nullptr ? std::strtol(slash + 1, nullptr, 10) : -1;
}

// The tasks of every process whose real user is `user`, as the system
// counts them against that user's limit; -1 when they cannot be counted.
long tasksOfUser(uid_t user) noexcept {
  const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return -1;
  long tasks = 0;
  alignas(dirent64) char entries[8192];
  char status[8192];
  for (;;) {
    const ssize_t n = ::getdents64(proc, entries, sizeof entries);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      const size_t length = std::strlen(name);
      if (name[0] < '1' || name[0] > '9' || length > 20) continue;  // not a process
      char path[32];
      std::memcpy(path, name, length);
      std::memcpy(path + length, "/status", sizeof "/status");
      if (!readLimitFile(proc, path, status, sizeof status)) continue;
      if (numberAfterKey(status, "Uid:") != static_cast<long>(user)) continue;
      const long threads = numberAfterKey(status, "Threads:");
      tasks += threads > 0 ? threads : 1;
    }
  }
  ::close(proc);
  return tasks;
}

// The limit on a user's tasks does not bind the system's own root (user 0
// outside any user namespace of its own).
bool userLimitBinds() noexcept {
  if (::getuid() != 0) return true;
  char map[256];
  if (!readLimitFile(AT_FDCWD, "/proc/self/uid_map", map, sizeof map)) return false;
  char* end = nullptr;
  const unsigned long inside = std::strtoul(map, &end, 10);
  const unsigned long outside = std::strtoul(end, nullptr, 10);
  return inside != 0 || outside != 0;
}

// The room the control groups of this process leave (cgroup2 "0::/path",
// or the "pids" controller of the first version), walking up from the
// process's own group, whose ancestors' limits bind it too.
long tasksLeftInGroups() noexcept {
  char groups[4096];
  if (!readLimitFile(AT_FDCWD, "/proc/self/cgroup", groups, sizeof groups)) return kNoThreadLimit;
  long left = kNoThreadLimit;
  for (char* line = groups; line != nullptr && *line != '\0';) {
    char* next = std::strchr(line, '\n');
    if (next != nullptr) *next++ = '\0';
    const char* base = nullptr;
    const char* group = nullptr;
    if (std::strncmp(line, "0::", 3) == 0) {
      base = "/sys/fs/cgroup";
      group = line + 3;
    } else if (const char* pids = std::strstr(line, ":pids:")) {
      base = "/sys/fs/cgroup/pids";
      group = pids + 6;
    }
    char path[PATH_MAX];
    const size_t baseLength = base != nullptr ? std::strlen(base) : 0;
    size_t groupLength = group != nullptr ? std::strlen(group) : 0;
    while (group != nullptr && baseLength + groupLength + sizeof "/pids.current" < sizeof path) {
      std::memcpy(path, base, baseLength);
      std::memcpy(path + baseLength, group, groupLength);
      size_t end = baseLength + groupLength;
      if (end > 0 && path[end - 1] == '/') --end;
      std::memcpy(path + end, "/pids.max", sizeof "/pids.max");
      const long most = numberInFile(path);
      std::memcpy(path + end, "/pids.current", sizeof "/pids.current");
      const long current = most >= 0 ? numberInFile(path) : -1;
      if (most >= 0 && current >= 0) left = std::min(left, most - current);
      // On to the parent group.
      while (groupLength > 0 && group[groupLength - 1] == '/') --groupLength;
      while (groupLength > 0 && group[groupLength - 1] != '/') --groupLength;
      if (groupLength == 0) break;
    }
    line = next;
  }
  return left;
}

}  // namespace

long kitThreadsLeftUnderLimits() noexcept {
  long left = kNoThreadLimit;
  const long systemTasks = tasksOfSystem();
  if (systemTasks >= 0) {
    const long mostThreads = numberInFile("/proc/sys/kernel/threads-max");
    if (mostThreads > 0) left = std::min(left, mostThreads - systemTasks);
    const long mostIds = numberInFile("/proc/sys/kernel/pid_max");
    if (mostIds > 0) left = std::min(left, mostIds - systemTasks);
  }
  rlimit userTasks{};
  if (::getrlimit(RLIMIT_NPROC, &userTasks) == 0 && userTasks.rlim_cur != RLIM_INFINITY && userLimitBinds()) {
    const long most = static_cast<long>(std::min<rlim_t>(userTasks.rlim_cur, LONG_MAX));
    // The user has no more tasks than the system: a limit far above the
    // system's tasks is not near, and the processes need not be counted.
    if (systemTasks >= 0 && most - systemTasks > 1024) {
      left = std::min(left, most - systemTasks);
    } else {
      const long tasks = tasksOfUser(::getuid());
      // Not countable: counted as nearly reached, for the caller to judge.
      left = std::min(left, tasks >= 0 ? most - tasks : 1);
    }
  }
  return std::min(left, tasksLeftInGroups());
}
