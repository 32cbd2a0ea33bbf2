#pragma once
// Runs a test's work in a fresh process: the test program started again
// with only the running test selected and a variable naming it, so the test
// knows it is the child. A forked copy of this program would do instead
// only if no other thread held a lock at the fork; the drawing, mixing and
// spare threads may, and the child would then hang on it for ever.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

extern char** environ;

inline constexpr const char* kFreshProcessVariable = "KOVA_FRESH_PROCESS_TEST";

inline std::string runningTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

// True in the fresh process started for the running test.
inline bool inFreshProcess() {
  const char* named = std::getenv(kFreshProcessVariable);
  return named && runningTestName() == named;
}

// Whether a process that waitpid gave `status` for exited with `code`;
// when not, the failure says how it ended instead.
inline ::testing::AssertionResult exitedWith(int status, int code) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == code) return ::testing::AssertionSuccess();
  if (WIFSIGNALED(status)) return ::testing::AssertionFailure() << "ended by signal " << WTERMSIG(status);
  return ::testing::AssertionFailure() << "status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

struct FreshProcessEnd {
  int status = -1;     // as waitpid gives it
  bool hung = false;   // killed after the time allowed
  std::string output;  // standard output and error
};

// Starts the test program again with `arguments`, the settings of this
// process's environment that `keep` keeps and `added` besides, and waits for
// it, at most `seconds`. Its standard output and error land in a file named
// `outputName` and this process's number (another user's run may stand in
// a shared temporary folder under the same name).
template <typename Keep>
FreshProcessEnd runTestProgramAgain(const std::vector<std::string>& arguments, Keep keep,
                                    const std::vector<std::string>& added, const std::string& outputName,
                                    int seconds) {
  FreshProcessEnd end;
  const std::string outputFile = outputName + "." + std::to_string(::getpid());
  std::string self(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) return end;
  self.resize(static_cast<size_t>(length));
  std::vector<char*> argv{self.data()};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& setting : added) envp.push_back(const_cast<char*>(setting.c_str()));
  for (char** e = environ; *e; ++e)
    if (keep(std::string(*e))) envp.push_back(*e);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = -1;
  const int failed = ::posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    end.output = "the test program could not be started again: error " + std::to_string(failed);
    return end;
  }
  end.hung = !endsWithin(child, seconds, end.status);
  end.output = fileText(outputFile);
  ::unlink(outputFile.c_str());
  return end;
}

// Starts the test program again for the running test and waits for it, at
// most `seconds`.
inline FreshProcessEnd runInFreshProcess(const std::string& outputName, int seconds = 60) {
  const std::string name = runningTestName();
  // The shard a sharded run gave this process would leave the one test
  // outside the child's shard, and the child would pass by running none.
  const auto inherited = [](const std::string& entry) {
    for (const char* own : {kFreshProcessVariable, "GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE"})
      if (entry.rfind(std::string(own) + "=", 0) == 0) return false;
    return true;
  };
  return runTestProgramAgain({"--gtest_filter=" + name}, inherited,
                             {std::string(kFreshProcessVariable) + "=" + name}, outputName, seconds);
}
