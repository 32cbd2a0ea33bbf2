// The data-file tests' temporary game folder goes with its test, whatever
// the test's name holds: a run of the suite leaves nothing of them in the
// temporary folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data_test_support.h"

namespace {

// Parameterised, as the tests whose names carry "/0", "/1", ... are.
class DataTestFolderTest : public DataFileTest, public ::testing::WithParamInterface<int> {
 protected:
  // What of this test's folder stands in the temporary folder.
  std::vector<std::string> foldersOfThisTest() const {
    const std::string ours = "kova_data_test_" + std::to_string(::getpid()) + "_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string stem = ours.substr(0, ours.find('/'));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(stem, 0) == 0) names.push_back(name);
    }
    return names;
  }
};

TEST_P(DataTestFolderTest, NothingOfTheGameFolderIsLeftAfterTheTest) {
  EXPECT_EQ(foldersOfThisTest().size(), 1u) << "the game folder stands while the test runs";
  TearDown();
  EXPECT_EQ(foldersOfThisTest(), std::vector<std::string>{});
  // The fixture's own end follows.
  SetUp();
}

INSTANTIATE_TEST_SUITE_P(Kinds, DataTestFolderTest, ::testing::Values(0, 1));

}  // namespace
