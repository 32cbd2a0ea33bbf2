// The test command (tools/run-tests.sh) runs every shard of both builds
// whatever fails, and its closing lines count what ran. It runs here on a
// copy of itself in a temporary folder, with stand-ins for the build and
// the test programs, so it costs a second.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void writeScript(const fs::path& path, const std::string& body) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "#!/bin/sh\n" << body;
  fs::permissions(path, fs::perms::owner_all);
}

TEST(TestCommand, RunsEveryShardOfBothBuildsAndCountsTheFailedTests) {
  char name[] = "/tmp/kova_test_command_XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const fs::path root = name;
  fs::create_directories(root / "tools");
  fs::copy_file(fs::path(KOVA_SOURCE_DIR) / "tools" / "run-tests.sh", root / "tools" / "run-tests.sh");
  writeScript(root / "tools" / "setup-debian.sh", "exit 0\n");
  // One core: eight shards a build, two at a time.
  writeScript(root / "bin" / "nproc", "echo 1\n");
  writeScript(root / "bin" / "cmake", "exit 0\n");
  // Shard 0 fails two of its tests (as a brief report tells it), shard 1
  // crashes before its summary, the others pass three each.
  writeScript(root / "build" / "kova_tests",
              "case \"$GTEST_SHARD_INDEX\" in\n"
              "0) echo '[  FAILED  ] Some.Test (1 ms)'; echo '[  FAILED  ] Some.Other (20 ms)';"
              " echo '[  PASSED  ] 1 test.'; exit 1;;\n"
              "1) echo 'a crash'; exit 134;;\n"
              "*) echo '[  PASSED  ] 3 tests.';;\n"
              "esac\n");
  writeScript(root / "build-asan" / "kova_tests", "echo '[  PASSED  ] 2 tests.'; echo '[  SKIPPED ] 1 test.'\n");

  const std::string output = (root / "output.txt").string();
  const std::string command = "PATH='" + (root / "bin").string() + "':\"$PATH\" bash '" +
                              (root / "tools" / "run-tests.sh").string() + "' > '" + output + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(output);
  std::stringstream said;
  said << in.rdbuf();
  const std::string text = said.str();
  fs::remove_all(root);

  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_NE(WEXITSTATUS(status), 0) << text;
  // The failing shards' output is shown.
  EXPECT_NE(text.find("build: shard 0 failed"), std::string::npos) << text;
  EXPECT_NE(text.find("Some.Other"), std::string::npos) << text;
  EXPECT_NE(text.find("build: shard 1 failed"), std::string::npos) << text;
  EXPECT_NE(text.find("a crash"), std::string::npos) << text;
  // A crash counts as one failed test.
  EXPECT_NE(text.find("build: 19 passed, 3 failed, 0 skipped"), std::string::npos) << text;
  EXPECT_NE(text.find("build-asan: 16 passed, 0 failed, 8 skipped"), std::string::npos) << text;
}

}  // namespace
