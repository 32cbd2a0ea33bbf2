// Every fuzz target over the builder's seeds and over the inputs that once
// made it fail (tests/fuzz/findings/<target>/), so each finding stays
// fixed. Under the sanitizer build a read outside a buffer, a leak or
// undefined behaviour fails here too.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "builder/fuzz_seeds.h"
#include "fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

const FuzzTarget* targetNamed(const std::string& name) {
  for (const FuzzTarget& target : fuzzTargets())
    if (target.name == name) return &target;
  return nullptr;
}

TEST(FuzzTargets, EveryReaderHasATargetAndSeeds) {
  ASSERT_EQ(fuzzTargets().size(), fuzzTargetNames().size());
  for (const std::string& name : fuzzTargetNames()) {
    EXPECT_NE(targetNamed(name), nullptr) << name;
    EXPECT_GE(buildFuzzSeeds(name).size(), 2u) << name;
  }
}

// A reader that refuses its own writer's file would leave the fuzzer
// mutating refusals only; every seed must be taken as valid.
TEST(FuzzTargets, EverySeedIsRead) {
  for (const std::string& name : fuzzTargetNames()) {
    const FuzzTarget* target = targetNamed(name);
    ASSERT_NE(target, nullptr) << name;
    for (const FuzzSeed& seed : buildFuzzSeeds(name))
      EXPECT_TRUE(target->entry(seed.bytes.data(), seed.bytes.size())) << name << "/" << seed.name;
  }
}

// Cut seeds reach the readers' early refusals as well; only a crash or a
// sanitizer finding fails.
TEST(FuzzTargets, CutSeedsNeverCrash) {
  for (const std::string& name : fuzzTargetNames()) {
    const FuzzTarget* target = targetNamed(name);
    ASSERT_NE(target, nullptr) << name;
    for (const FuzzSeed& seed : buildFuzzSeeds(name)) {
      for (size_t cut : {size_t{0}, size_t{1}, seed.bytes.size() / 2, seed.bytes.size() - 1})
        target->entry(seed.bytes.data(), std::min(cut, seed.bytes.size()));
    }
  }
}

TEST(FuzzTargets, CheckedInFindingsStayFixed) {
  const fs::path findings = KOVA_FUZZ_FINDINGS;
  ASSERT_TRUE(fs::is_directory(findings)) << findings;
  int replayed = 0;
  for (const fs::directory_entry& folder : fs::directory_iterator(findings)) {
    if (!folder.is_directory()) continue;
    const FuzzTarget* target = targetNamed(folder.path().filename().string());
    ASSERT_NE(target, nullptr) << "no target for " << folder.path();
    for (const fs::directory_entry& file : fs::directory_iterator(folder.path())) {
      std::ifstream in(file.path(), std::ios::binary);
      const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
      SCOPED_TRACE(file.path().string());
      target->entry(bytes.data(), bytes.size());
      ++replayed;
    }
  }
  RecordProperty("replayed", replayed);
}

}  // namespace
