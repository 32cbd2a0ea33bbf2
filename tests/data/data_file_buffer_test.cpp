/*
 * Checks the data-file buffer's reads, the run-time random generator, the scrambler and whole-file
 * loading. DataFileBuffer reads little-endian signed values and length-prefixed strings. On any
 * read past its end it yields zeros, moves to the end and sets overrun rather than failing. The
 * scrambler XORs a range with three seeded generator streams and can write or verify a checksum;
 * on a mismatch it renames the file, reports and ends the run, which the fixture's exits() and
 * reports() capture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/crt_random.h"
#include "data/data_file_buffer.h"
#include "data/scrambler.h"
#include "data_test_support.h"

namespace {

TEST(DataFileBufferTest, PrimitivesAreLittleEndianAndSigned) {
  // Traced: FE; 34 12 gives 0x1234; FF FF FF 7F gives 0x7FFFFFFF; 80 read signed gives -128; FE FF
  // FF FF gives -2; FF FF gives -1. All 14 bytes are used.
  DataFileBuffer in = bufferOf({0xFE, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(in.readByte(), 0xFE);
  EXPECT_EQ(in.readInt16(), 0x1234);
  EXPECT_EQ(in.readInt32(), 0x7FFFFFFF);
  EXPECT_EQ(in.readSignedByte(), -128);
  EXPECT_EQ(in.readInt32(), -2);
  EXPECT_EQ(in.readInt16(), -1);
  EXPECT_FALSE(in.overrun);
}

TEST(DataFileBufferTest, StringsStopAtTheirFirstZeroButAdvanceByTheirLength) {
  std::vector<uint8_t> data;
  str(data, "");                                   // n = 1, a single zero
  bytes(data, {4, 0, 0, 0, 'a', 'b', 0, 'c'});     // zero inside
  bytes(data, {0, 0, 0, 0});                       // n = 0
  // Positions: 4 + 1 = 5 after the empty string, 5 + 4 + 4 = 13 after the string cut at its zero,
  // and 13 + 4 = 17 after the zero-length one.
  DataFileBuffer in = bufferOf(data);
  EXPECT_EQ(in.readString(), "");
  EXPECT_EQ(in.position, 5u);
  EXPECT_EQ(in.readString(), "ab");
  EXPECT_EQ(in.position, 13u);
  EXPECT_EQ(in.readString(), "");
  EXPECT_EQ(in.position, 17u);
  EXPECT_FALSE(in.overrun);
}

TEST(DataFileBufferTest, ReadsPastTheEndGiveZerosAndMarkTheBuffer) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    void (*read)(DataFileBuffer&);
  };
  const Case cases[] = {
      {"int32 of 3 bytes", {1, 2, 3}, [](DataFileBuffer& in) { EXPECT_EQ(in.readInt32(), 0); }},
      {"int16 of 1 byte", {1}, [](DataFileBuffer& in) { EXPECT_EQ(in.readInt16(), 0); }},
      {"byte of none", {}, [](DataFileBuffer& in) { EXPECT_EQ(in.readByte(), 0); }},
      {"string longer than the file", {9, 0, 0, 0, 'a'}, [](DataFileBuffer& in) { EXPECT_EQ(in.readString(), ""); }},
      {"negative string length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'},
       [](DataFileBuffer& in) { EXPECT_EQ(in.readString(), ""); }},
      {"skip past the end", {1, 2}, [](DataFileBuffer& in) { in.skipBytes(3); }},
      {"negative skip", {1, 2}, [](DataFileBuffer& in) { in.skipBytes(-1); }},
  };
  // Every case must set overrun, leave the position at the end and make the next read return zero.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFileBuffer in = bufferOf(c.data);
    c.read(in);
    EXPECT_TRUE(in.overrun);
    EXPECT_EQ(in.position, in.size());
    EXPECT_EQ(in.readInt32(), 0);
  }
}

// canHold(count, size) asks whether count items of size bytes fit in what remains. In 12 bytes, 3
// x 4 = 12 fits and 4 x 4 = 16 does not. Negative counts and counts whose product is huge are
// refused, and zero fits.
TEST(DataFileBufferTest, CanHoldRefusesCountsTheRestCannotHold) {
  DataFileBuffer in = bufferOf(std::vector<uint8_t>(12));
  EXPECT_TRUE(in.canHold(3, 4));
  EXPECT_FALSE(in.canHold(4, 4));
  EXPECT_FALSE(in.canHold(-1, 1));
  EXPECT_FALSE(in.canHold(int64_t{1} << 40, 4));
  EXPECT_TRUE(in.canHold(0, 4));
}

TEST(DataFileBufferTest, CodePageStringsAreConvertedWhenTheFileIsNotUtf8) {
  std::vector<uint8_t> data;
  // "日本" in code page 932, then the same text as UTF-8.
  bytes(data, {5, 0, 0, 0, 0x93, 0xFA, 0x96, 0x7B, 0});
  str(data, "日本");
  // With utf8 false the buffer converts code-page strings; turning utf8 on makes it take the UTF-8
  // bytes as they are.
  DataFileBuffer in = bufferOf(data, /*utf8=*/false);
  EXPECT_EQ(in.readString(), "日本");
  in.utf8 = true;
  EXPECT_EQ(in.readString(), "日本");
}

TEST(CrtRandomTest, FollowsTheWindowsRunTimeSequence) {
  CrtRandom generator;
  // Seeds 1 and 0 give the values that the scrambler trace below uses.
  generator.seed(1);
  EXPECT_EQ(generator.next(), 41);
  EXPECT_EQ(generator.next(), 18467);
  EXPECT_EQ(generator.next(), 6334);
  generator.seed(0);
  EXPECT_EQ(generator.next(), 38);
  EXPECT_EQ(generator.next(), 7719);
}

class ScramblerTest : public DataFileTest {};

TEST_F(ScramblerTest, ThreeStreamsXorTheRangeWithFixedStridesAndShift) {
  // Stream 1 (seed 1, every byte): 41, 18467, 6334 >> 3 -> 05 04 17.
  // Stream 2 (seed 0, every 2nd): 38, 7719 >> 3 at bytes 0 and 2 -> 04 .. C4.
  // Stream 3 (seed 0, every 5th): 38 >> 3 at byte 0 -> 04.
  std::vector<uint8_t> data(3, 0);
  const uint8_t seeds[3] = {1, 0, 0};
  uint8_t checks[3] = {};
  // Byte 0 gets 05 XOR 04 XOR 04 = 05, byte 1 gets 04 from stream 1 alone, and byte 2 gets 0x17
  // XOR 0xC4 = 0xD3.
  EXPECT_TRUE(scrambleDataFile(data, 0, 3, 3, seeds, 0, checks, ""));
  EXPECT_EQ(data, (std::vector<uint8_t>{0x05, 0x04, 0xD3}));
}

TEST_F(ScramblerTest, ZeroSeedsLeaveTheBytesAloneEvenWhenVerifying) {
  std::vector<uint8_t> data{1, 2, 3, 4};
  const uint8_t seeds[3] = {0, 0, 0};
  // A checks value that would fail verification; with every seed zero, nothing is changed and the
  // call stays quiet.
  uint8_t checks[3] = {99};
  EXPECT_TRUE(scrambleDataFile(data, 0, 4, 3, seeds, 3, checks, ""));
  EXPECT_EQ(data, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_TRUE(quiet());
}

TEST_F(ScramblerTest, ScramblingTwiceRestoresAndTheWrittenChecksumVerifies) {
  std::vector<uint8_t> plain(300);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 + 3);
  std::vector<uint8_t> data = plain;
  const uint8_t seeds[3] = {0x12, 0x34, 0x56};
  uint8_t checks[3] = {};
  // Mode -1 stores in checks[0] the checksum of the plain range from byte 10 on; the bytes before
  // the start stay as they were.
  EXPECT_TRUE(scrambleDataFile(data, 10, data.size(), 3, seeds, -1, checks, ""));
  EXPECT_EQ(checks[0], dataChecksum(plain, 10, plain.size()));
  EXPECT_NE(data, plain);
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 10, plain.begin()));
  uint8_t none[3] = {};
  // Scrambling again with the same seeds undoes the XOR, since each stream repeats the same
  // sequence.
  EXPECT_TRUE(scrambleDataFile(data, 10, data.size(), 3, seeds, 0, none, ""));
  EXPECT_EQ(data, plain);
  // Count 0 with a positive mode only verifies.
  EXPECT_TRUE(scrambleDataFile(data, 10, data.size(), 0, seeds, 3, checks, ""));
  EXPECT_EQ(data, plain);
  EXPECT_TRUE(quiet());
}

TEST_F(ScramblerTest, ARangeOutsideTheBufferIsClipped) {
  std::vector<uint8_t> data(4, 0);
  const uint8_t seeds[3] = {1, 2, 3};
  uint8_t checks[3] = {};
  // An end beyond the buffer is clipped to its size, and a start beyond it scrambles nothing. Both
  // calls still succeed, and the bytes before start 2 stay zero.
  EXPECT_TRUE(scrambleDataFile(data, 2, 1000, 3, seeds, -1, checks, ""));
  EXPECT_TRUE(scrambleDataFile(data, 9, 5, 3, seeds, 0, checks, ""));
  EXPECT_EQ(data[0], 0);
  EXPECT_EQ(data[1], 0);
}

TEST_F(ScramblerTest, AMismatchRenamesTheFileReportsAndEnds) {
  std::string path = putDataFile("a.dat", {1, 2, 3});
  // With a.dat.broken already taken, the mismatched file is expected under the name a.dat.brokenx.
  putDataFile("a.dat.broken", {9});
  std::vector<uint8_t> data{1, 2, 3};
  const uint8_t seeds[3] = {1, 1, 1};
  uint8_t checks[3] = {0x55};
  // Count 0 with mode 3 only verifies. The checksum stored in checks[0] (0x55) does not match, so
  // the call returns false, ends the run once and reports the path.
  EXPECT_FALSE(scrambleDataFile(data, 0, 3, 0, seeds, 3, checks, path));
  EXPECT_EQ(exits(), 1);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].find(path), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::exists(path + ".brokenx"));
}

TEST_F(ScramblerTest, AMismatchOnAFileThatIsNotOnDiskStillReportsAndEnds) {
  std::vector<uint8_t> data{1, 2, 3};
  const uint8_t seeds[3] = {1, 1, 1};
  uint8_t checks[3] = {0x55};
  // There is no file to rename, yet the report and the end of the run still happen.
  EXPECT_FALSE(scrambleDataFile(data, 0, 3, 0, seeds, 3, checks, dataPath + "nowhere.dat"));
  EXPECT_EQ(exits(), 1);
  EXPECT_EQ(reports().size(), 1u);
}

class LoadDataFileTest : public DataFileTest {};

TEST_F(LoadDataFileTest, ReadsAWholeFileAndRefusesAMissingOne) {
  std::string path = putDataFile("x.bin", {1, 2, 3, 4, 5});
  DataFileBuffer in;
  // A stale position that the load must reset to 0.
  in.position = 3;
  ASSERT_TRUE(loadDataFile(path, in));
  EXPECT_EQ(std::vector<uint8_t>(in.bytes.begin(), in.bytes.end()), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(in.position, 0u);
  DataFileBuffer untouched;
  untouched.bytes = {7};
  // A failed load leaves the buffer's old bytes as they were.
  EXPECT_FALSE(loadDataFile(dataPath + "missing.bin", untouched));
  EXPECT_EQ(std::vector<uint8_t>(untouched.bytes.begin(), untouched.bytes.end()), (std::vector<uint8_t>{7}));
  // Letter case of the name does not matter.
  EXPECT_TRUE(loadDataFile(dataPath + "X.BIN", in));
}

}  // namespace
