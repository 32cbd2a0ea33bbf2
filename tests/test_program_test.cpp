// The test program run by hand, without the driver settings the test
// command makes and on a machine with no display, runs the player headless
// as the test command does: here it runs again with them taken away and
// only a test that starts the player selected.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_process.h"

extern char** environ;

namespace {

TEST(TestProgram, ARunByHandWithoutDriverSettingsRunsThePlayerHeadless) {
  std::string self(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  ASSERT_GT(length, 0);
  self.resize(static_cast<size_t>(length));
  const std::string filter = "--gtest_filter=PlayerRunTest.DemoGameRunsItsFramesAndEndsWithStartZero";
  std::vector<char*> argv{self.data(), const_cast<char*>(filter.c_str()), nullptr};
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    const std::string setting = *e;
    bool taken = false;
    for (const char* name : {"SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY=", "GTEST_"})
      taken = taken || setting.rfind(name, 0) == 0;
    if (!taken) envp.push_back(*e);
  }
  envp.push_back(nullptr);

  const std::string output = "/tmp/kova_test_program_by_hand." + std::to_string(::getpid());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = -1;
  const int failed = ::posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(failed, 0);
  int status = 0;
  const bool ended = endsWithin(child, 120, status);
  const std::string said = fileText(output);
  ::unlink(output.c_str());
  ASSERT_TRUE(ended) << said;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
  EXPECT_NE(said.find("[  PASSED  ] 1 test."), std::string::npos) << said;
}

}  // namespace
