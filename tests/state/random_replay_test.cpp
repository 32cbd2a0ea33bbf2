/*
 * Checks the shared random generator and the replay recorder. The generator is driven through
 * nextRandom's first argument: here 2 seeds it, 0 steps it and returns the new value, and 1 reads
 * the value without stepping. Its state is shared between tests, so each test that depends on
 * values seeds it first. The recorder tests add polls with recordPoll, close the open run with
 * flushReplayRun and read polls back one at a time with playReplayInput. The save-section tests
 * pass the global replayRecorder through the global saveBuffer: beginSaveRead or beginSaveWrite
 * sets the buffer up, then readReplayRecorder or writeReplayRecorder runs.
 */
#include <gtest/gtest.h>

#include "core/error_report.h"
#include "core/random.h"
#include "platform/clock.h"
#include "state/replay_recorder.h"
#include "state_test_support.h"

namespace {

TEST(Random, FollowsTheMinimalStandardSequence) {
  // With a seed of 1 the first step returns the multiplier itself, 16807, because 1 × 16807 is
  // already below the modulus 2,147,483,647.
  nextRandom(2, 1);
  // The tenth step lands on 2,007,237,709, above 2,000,000,000, so it is
  // stepped once more before it is returned.
  const uint32_t expected[] = {16807,     282475249, 1622650073, 984943658, 1144108930,
                               470211272, 101027544, 1457850878, 1458777923, 823564440};
  // Each call with 0 advances exactly once and the values are compared in order, so a skipped or
  // doubled step shifts every later expectation.
  for (uint32_t value : expected) EXPECT_EQ(nextRandom(0), value);
  // The last expected value is the state after the extra step, so the stored state and the
  // returned value must agree.
  EXPECT_EQ(nextRandom(1), 823564440u);  // reading leaves the state alone
}

// A 32-bit product would wrap for any state of 255,547 or more, because 255,547 × 16807 passes
// 2^32; a state of two billion is far past that.
TEST(Random, LargeStatesUseTheFull64BitProduct) {
  nextRandom(2, 2'000'000'000u);
  // 2e9 * 16807 mod (2^31 - 1), formed without overflow.
  EXPECT_EQ(nextRandom(0), static_cast<uint32_t>((uint64_t{2'000'000'000} * 16807) % 2147483647));
}

TEST(Random, ZeroReseedsFromTheSystemTickCount) {
  // The pacing clock reads 1 ms, as it does while the program starts.
  KitManualClock clock(1'000);
  KitScopedClock scoped(clock);
  const uint32_t before = kitGetTickCount();
  // Seeding with 0 does not keep 0, which multiplication would never leave; the seed comes from
  // the tick count instead.
  const uint32_t seed = nextRandom(2, 0);
  const uint32_t after = kitGetTickCount();
  EXPECT_NE(seed, 1u);
  // Unsigned subtraction puts the seed inside the window of tick counts read around the call, and
  // still works if the count wrapped between the reads.
  EXPECT_LE(seed - before, after - before);
  // The reseeded value becomes the stored state, so a plain read returns it.
  EXPECT_EQ(nextRandom(1), seed);
}

TEST(Random, FirstUseSeedsFromTheSystemTickCount) {
  KitManualClock clock(1'000);
  KitScopedClock scoped(clock);
  // Puts the generator back to its unseeded state, so the read that follows is its first use and
  // must seed itself.
  forgetRandomSeed();
  const uint32_t before = kitGetTickCount();
  const uint32_t seed = nextRandom(1);
  const uint32_t after = kitGetTickCount();
  // The same window check as above: the first-use seed is a tick count taken during the call.
  EXPECT_LE(seed - before, after - before);
}

TEST(ReplayRecorder, LongRunsAreSplitAt240Polls) {
  ReplayRecorder r;
  // A new recorder holds one entry before any poll: the seed code.
  ASSERT_EQ(r.codes.size(), 1u);
  EXPECT_EQ(r.codes[0], replaySeedCode);
  // 500 identical polls: runs are closed at 240, so two full runs are stored and 500 - 480 = 20
  // polls stay open in runLength.
  for (int i = 0; i < 500; ++i) r.recordPoll(replayDecide);
  ASSERT_EQ(r.codes.size(), 3u);
  // A run's code holds its length and the matching entry in values holds the input bits it
  // repeats.
  EXPECT_EQ(r.codes[1], 240);
  EXPECT_EQ(r.values[1], replayDecide);
  EXPECT_EQ(r.codes[2], 240);
  EXPECT_EQ(r.runLength, 20);
  // The open run only reaches codes when flushed, as a last entry of 20.
  r.flushReplayRun();
  EXPECT_EQ(r.codes.back(), 20);
}

TEST(ReplayRecorder, PlaybackReproducesTheRecordedPolls) {
  reportLines.clear();
  // Reports go into reportLines, so the end of playback can be counted.
  setErrorReportHook(collectReportLine);
  ReplayRecorder r;
  // Seven polls that collapse into five runs: two of 0, one up, one up with decide, two cancel and
  // one 0.
  const uint8_t polls[] = {0, 0, replayUp, replayUp | replayDecide, replayCancel, replayCancel, 0};
  for (uint8_t p : polls) r.recordPoll(p);
  r.flushReplayRun();
  replayFinished = 0;
  // Each playReplayInput returns one poll, stepping through the runs in order; replayInputBits
  // turns the result back into the recorded bits.
  for (uint8_t p : polls) EXPECT_EQ(replayInputBits(r.playReplayInput()), p);
  EXPECT_EQ(replayFinished, 0);
  EXPECT_TRUE(reportLines.empty());
  // An eighth read runs past the recording: it sets replayFinished and makes one report, and
  // playedPolls still counts it, giving 8.
  r.playReplayInput();
  EXPECT_EQ(replayFinished, 1);
  EXPECT_EQ(reportLines.size(), 1u);
  EXPECT_EQ(r.playedPolls, 8);
  setErrorReportHook(nullptr);
  replayFinished = 0;
}

TEST(ReplayRecorder, SeedChecksReportAMismatchAndGoOn) {
  reportLines.clear();
  setErrorReportHook(collectReportLine);
  ReplayRecorder r;
  r.codes.assign(10, 0);  // seed checks count only from position 10
  r.values.assign(10, 0);
  // The generator holds 77 while the recording expects 78, so the seed check must fail.
  nextRandom(2, 77);
  r.append(replaySeedCheckCode, 78);
  // A run of two polls of left follows the check; playback reaches it, so a mismatch is reported
  // but does not stop playback.
  r.append(2, replayLeft);
  EXPECT_EQ(r.playReplayInput().left, 1);
  EXPECT_EQ(reportLines.size(), 1u);
  setErrorReportHook(nullptr);
}

}  // namespace

#include "state/save_buffer.h"

namespace {

std::vector<uint8_t> sectionG(std::initializer_list<uint8_t> bytes) { return std::vector<uint8_t>(bytes); }

TEST(ReplaySaveSection, PresentZeroLeavesTheRecorderAndTakesOneByte) {
  replayRecorder = ReplayRecorder();
  size_t entries = replayRecorder.codes.size();
  // The leading 0 says no recording is stored; the 0xAA after it must stay unread, so the position
  // ends at 1.
  beginSaveRead(sectionG({0, 0xAA}), saveFormatVersion);
  EXPECT_TRUE(readReplayRecorder());
  EXPECT_EQ(saveBuffer.position, 1);
  // Nothing is read into the recorder, so its entry count stays as a new recorder has it.
  EXPECT_EQ(replayRecorder.codes.size(), entries);
}

TEST(ReplaySaveSection, CodesFrom250TakeFourByteValues) {
  // present 1, count 3: (250, 0x01020304), (3, 0x10), (251, -1)
  beginSaveRead(sectionG({1, 3, 0, 0, 0, 250, 4, 3, 2, 1, 3, 0x10, 251, 0xFF, 0xFF, 0xFF, 0xFF}), saveFormatVersion);
  ASSERT_TRUE(readReplayRecorder());
  EXPECT_EQ(saveBuffer.position, 17);
  ASSERT_EQ(replayRecorder.codes.size(), 3u);
  EXPECT_EQ(replayRecorder.values[0], 0x01020304);
  EXPECT_EQ(replayRecorder.codes[1], 3);
  EXPECT_EQ(replayRecorder.values[1], 0x10);
  // Four 0xFF bytes read as a signed 32-bit value give -1.
  EXPECT_EQ(replayRecorder.values[2], -1);
}

TEST(ReplaySaveSection, CountsBeyondTheBytesLeftAreRefused) {
  replayRecorder = ReplayRecorder();
  size_t entries = replayRecorder.codes.size();
  const std::vector<std::vector<uint8_t>> damaged = {
      {1, 0xFF, 0xFF, 0xFF, 0x7F, 1, 1},  // two billion entries
      {1, 2, 0, 0, 0, 1, 1, 250, 1},      // the last value is cut short
      {1, 1, 0},                          // the count is cut short
  };
  // Each damaged section is refused with overrun set and leaves the recorder as it was, so nothing
  // from a partial read is kept.
  for (const auto& bytes : damaged) {
    beginSaveRead(bytes, saveFormatVersion);
    EXPECT_FALSE(readReplayRecorder());
    EXPECT_EQ(saveBuffer.overrun, 1);
    EXPECT_EQ(replayRecorder.codes.size(), entries);
  }
}

TEST(ReplaySaveSection, TheWriterStoresNoRecording) {
  beginSaveWrite(true);
  writeReplayRecorder();
  // Only the one-byte present flag is counted; the writer stores no recording, as the test's name
  // says.
  EXPECT_EQ(saveBuffer.position, 1);
}

}  // namespace
