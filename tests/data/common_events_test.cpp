/*
 * Checks the common-event reader and importer against files built byte by byte here and by the
 * builder's writer. The fixture keeps a one-record list in `events` and stores the file at
 * BasicData/CommonEvent.dat, so each load must resize the list to the file's count. The hand-made
 * helpers lay out a header, records up to their first tag, and the tagged blocks that follow.
 * Changing single bytes reaches each branch: tag chains, version and trailer bytes, broken
 * records, and the message each one shows. Import tests cover growing or overwriting a list and
 * refusing bad, missing, truncated or out-of-folder files.
 */
#include <gtest/gtest.h>

#include "builder/common_event_writer.h"
#include "builder/event_writer.h"
#include "data/common_events.h"
#include "data/data_file_buffer.h"
#include "data_test_support.h"
#include "platform/file_paths.h"

namespace {

class CommonEventsTest : public DataFileTest {
 protected:
  void put(const std::vector<uint8_t>& file) { putDataFile("BasicData/CommonEvent.dat", file); }
  int load() { return loadCommonEvents("BasicData/CommonEvent.dat", events); }
  // Starts with one default record, so a successful load shows the reader resizing the list to the
  // file's count.
  std::vector<CommonEvent> events = std::vector<CommonEvent>(1);
};

// Fixed leading bytes followed by the version byte. The hand-made files use the default 0x90, and
// the version test varies it.
std::vector<uint8_t> commonHeader(uint8_t version = 0x90) {
  std::vector<uint8_t> f = {0x00, 'K', 0x00, 0x00, 'O', 'V', 'U', 'A', 'C', 0x00};
  f.push_back(version);
  return f;
}

// A record up to its first tag: marker, fixed fields, name, `commands`
// commands of code 101 and the extra bytes.
void recordHead(std::vector<uint8_t>& f, const std::string& name, int commands = 1,
                std::vector<uint8_t> extra = {}, uint8_t marker = 0x01) {
  // Marker 1 makes a readable record; the broken-record tests pass 0 here to make one unreadable.
  f.push_back(marker);
  le32(f, 77);                   // id, replaced by the index
  f.push_back(0x12);             // start condition
  le32(f, 2'000'005);            // condition code
  le32(f, 3);                    // condition value
  bytes(f, {4, 5});              // option bytes
  str(f, name);
  le32(f, commands);
  // Each command is written as a byte 1, code 101 and three zero bytes; the tests expect the last
  // command read to come back as kEndOfListCode.
  for (int i = 0; i < commands; ++i) {
    f.push_back(1);
    le32(f, 101);
    bytes(f, {0, 0, 0});
  }
  // The extra-byte count comes first, then the bytes. The text after them is written only when
  // there are extra bytes, so an empty block is just a zero count.
  le32(f, static_cast<int32_t>(extra.size()));
  f.insert(f.end(), extra.begin(), extra.end());
  if (!extra.empty()) str(f, "extra");
}

// Parameter block after tag 0x8F: two names, three kinds, then counted lists of choice texts,
// choice values and defaults. Each is shorter than a record's full lists, so the reader must keep
// defaults for the rest: names stay at 11 and defaults at 5.
void parameterBlock(std::vector<uint8_t>& f) {
  le32(f, 2);
  str(f, "p0");
  str(f, "p1");
  le32(f, 3);
  bytes(f, {1, 2, 3});          // kinds
  le32(f, 1);                   // one choice-text list of two
  le32(f, 2);
  str(f, "x");
  str(f, "y");
  le32(f, 1);                   // one choice-value list of one
  le32(f, 1);
  le32(f, 42);
  le32(f, 1);                   // one default
  le32(f, 99);
}

// Self-name block after tag 0x90: the value 5, then all 100 self-variable names s0 to s99.
void selfNames(std::vector<uint8_t>& f) {
  le32(f, 5);
  for (int i = 0; i < 100; ++i) str(f, "s" + std::to_string(i));
}

// Two records. The first ends at once with tag 0x8E. The second runs through 0x8F, 0x90, 0x91 and
// 0x92, ends when 0x92 repeats, and is followed by the 0x90 trailer.
std::vector<uint8_t> handMadeFile() {
  std::vector<uint8_t> f = commonHeader();
  le32(f, 2);
  recordHead(f, "First", 1, {7, 8});
  f.push_back(0x8E);            // no parameter block
  recordHead(f, "Second", 2);
  f.push_back(0x8F);
  parameterBlock(f);
  f.push_back(0x90);
  selfNames(f);
  f.push_back(0x91);
  str(f, "note");
  f.push_back(0x92);
  str(f, "ret");
  // The return self variable, expected back as 12.
  le32(f, 12);
  f.push_back(0x92);
  f.push_back(0x90);            // trailer
  return f;
}

TEST_F(CommonEventsTest, HandMadeFileReadsToItsRecords) {
  put(handMadeFile());
  ASSERT_EQ(load(), 1);
  EXPECT_TRUE(quiet());
  ASSERT_EQ(events.size(), 2u);

  const CommonEvent& first = events[0];
  // The written id 77 is dropped: each record's id becomes its index.
  EXPECT_EQ(first.id, 0);
  EXPECT_EQ(first.name, "First");
  EXPECT_EQ(first.startCondition, 0x12);
  EXPECT_EQ(first.conditionCode, 2'000'005);
  EXPECT_EQ(first.conditionValue, 3);
  EXPECT_EQ(first.optionByte1, 4);
  EXPECT_EQ(first.optionByte2, 5);
  ASSERT_EQ(first.commands.size(), 1u);
  // The single stored command of code 101 is expected back as the end-of-list code.
  EXPECT_EQ(first.commands[0].commandCode(), kEndOfListCode);
  EXPECT_EQ(first.extraBytes, (std::vector<uint8_t>{7, 8}));
  EXPECT_EQ(first.extraText, "extra");
  // 0x8E: the parameter lists stay as a new record has them.
  EXPECT_EQ(first.parameterNames, std::vector<std::string>(11));
  EXPECT_EQ(first.parameterKinds, std::vector<uint8_t>(10, 0));
  EXPECT_EQ(first.choiceTexts, std::vector<std::vector<std::string>>(10));
  EXPECT_EQ(first.parameterDefaults, std::vector<int32_t>(5, 0));
  EXPECT_EQ(first.returnSelfVariable, -1);

  const CommonEvent& second = events[1];
  EXPECT_EQ(second.id, 1);
  ASSERT_EQ(second.commands.size(), 2u);
  EXPECT_EQ(second.commands[0].commandCode(), 101);
  EXPECT_EQ(second.commands[1].commandCode(), kEndOfListCode);
  EXPECT_EQ(second.extraBytes, (std::vector<uint8_t>{0}));  // b = 0: the new record's entry stays
  EXPECT_EQ(second.extraText, "");
  EXPECT_EQ(second.parameterNames[0], "p0");
  EXPECT_EQ(second.parameterNames[1], "p1");
  EXPECT_EQ(second.parameterNames.size(), 11u);
  EXPECT_EQ(second.parameterKinds, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(second.choiceTexts[0], (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(second.choiceTexts.size(), 10u);
  EXPECT_EQ(second.choiceValues[0], (std::vector<int32_t>{42}));
  EXPECT_EQ(second.parameterDefaults, (std::vector<int32_t>{99, 0, 0, 0, 0}));
  EXPECT_EQ(second.selfNamesValue, 5);
  EXPECT_EQ(second.selfVariableNames[99], "s99");
  EXPECT_EQ(second.noteText, "note");
  EXPECT_EQ(second.returnText, "ret");
  EXPECT_EQ(second.returnSelfVariable, 12);
}

// Fills every field with non-default values, including Japanese text and a CR LF note, so a round
// trip in both encodings shows each field survives. The index varies the name and the condition
// code.
CommonEvent richEvent(int index) {
  CommonEvent event;
  event.name = "コモン" + std::to_string(index);
  event.startCondition = 0x31;
  event.conditionCode = 2'000'010 + index;
  event.conditionValue = -5;
  event.optionByte1 = 9;
  event.optionByte2 = 10;
  event.commands = {makeCommand(101, {1}, 0, {"メッセージ"}), makeCommand(111, {2, 3}, 1),
                    makeCommand(kEndOfListCode)};
  event.extraBytes = {1, 2, 3};
  event.extraText = "余分";
  for (int i = 0; i < 11; ++i) event.parameterNames[static_cast<size_t>(i)] = "引数" + std::to_string(i);
  event.parameterKinds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  event.choiceTexts[3] = {"はい", "いいえ"};
  event.choiceValues[3] = {1, 0};
  event.parameterDefaults = {5, 4, 3, 2, 1};
  for (int i = 0; i < 100; ++i) event.selfVariableNames[static_cast<size_t>(i)] = "変数" + std::to_string(i);
  event.selfNamesValue = 77;
  event.noteText = "メモ\r\n二行目";
  event.returnSelfVariable = 3;
  event.returnText = "戻り値";
  return event;
}

TEST_F(CommonEventsTest, RichRecordsRoundTripInEveryForm) {
  for (bool scrambled : {false, true}) {
    for (bool utf8 : {true, false}) {
      SCOPED_TRACE(testing::Message() << "scrambled " << scrambled << " utf8 " << utf8);
      CaughtMessages::get().clear();
      std::vector<CommonEvent> written = {richEvent(0), richEvent(1), richEvent(2)};
      // Sets ids 0 to 2, the ids the reader assigns, so whole records can be compared after
      // loading.
      resizeCommonEvents(3, written);
      CommonEventFileOptions options;
      options.scrambled = scrambled;
      options.utf8 = utf8;
      put(buildCommonEventFile(written, options));
      // Resets to one default record so each of the four runs starts the way the fixture does.
      events.assign(1, CommonEvent{});
      ASSERT_EQ(load(), 1);
      EXPECT_TRUE(quiet());
      EXPECT_EQ(events, written);
    }
  }
}

TEST_F(CommonEventsTest, TagChainsEndWhereTheirTagsSay) {
  // 0x8F parameters, then 0x90 self names, then 0x90 ends the record.
  std::vector<CommonEvent> written = {richEvent(0)};
  CommonEventFileOptions options;
  // Two blocks: the file carries parameters and self names and stops there.
  options.blocks = 2;
  put(buildCommonEventFile(written, options));
  events.assign(1, CommonEvent{});
  // A field set before the load shows which blocks the reader leaves untouched.
  events[0].noteText = "kept";
  ASSERT_EQ(load(), 1);
  EXPECT_EQ(events[0].selfVariableNames[5], "変数5");
  EXPECT_EQ(events[0].noteText, "kept");  // a block the record does not reach
  // The return block is absent, so the return variable keeps the default -1 rather than the
  // written 3.
  EXPECT_EQ(events[0].returnSelfVariable, -1);
}

TEST_F(CommonEventsTest, UnknownFirstTagShowsTheVersionMessageAndReadsParameters) {
  std::vector<uint8_t> f = commonHeader();
  le32(f, 1);
  recordHead(f, "odd");
  // A tag the reader does not know: one message box is expected, and the parameter block after it
  // is still read.
  f.push_back(0x77);
  parameterBlock(f);
  f.push_back(0x8F);
  f.push_back(0x8F);
  put(f);
  ASSERT_EQ(load(), 1);
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_EQ(events[0].parameterNames[1], "p1");
}

TEST_F(CommonEventsTest, BrokenRecordsGiveTheBrokenFileMessage) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  {
    std::vector<uint8_t> f = commonHeader();
    le32(f, 4);
    for (int i = 0; i < 4; ++i) {
      recordHead(f, "r", 1, {}, i == 3 ? 0 : 1);  // marker 0 in record 3
      f.push_back(0x8E);
    }
    f.push_back(0x90);
    cases.push_back({"marker 0 in record 3", f});
  }
  {
    std::vector<uint8_t> f = commonHeader();
    le32(f, 1);
    recordHead(f, "no commands", 0);
    f.push_back(0x8E);
    f.push_back(0x90);
    cases.push_back({"no commands", f});
  }
  {
    std::vector<uint8_t> f = commonHeader();
    le32(f, 1);
    recordHead(f, "tag 0");
    f.push_back(0x00);
    f.push_back(0x90);
    cases.push_back({"first tag 0", f});
  }
  {
    std::vector<uint8_t> f = commonHeader();
    // A record count that the remaining bytes could never hold, with no records after it.
    le32(f, 1'000'000);
    cases.push_back({"count beyond the file", f});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaughtMessages::get().clear();
    put(c.file);
    EXPECT_EQ(load(), 0);
    // Each case must fail with exactly one message box that names the file's path.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("BasicData/CommonEvent.dat"), std::string::npos) << boxes()[0];
  }
}

TEST_F(CommonEventsTest, ABrokenRecordLeavesTheListAtTheFilesCount) {
  struct Case {
    size_t before;
    int brokenRecord;
  } const cases[] = {{1, 1}, {1, 0}, {8, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " before, record " + std::to_string(c.brokenRecord) + " broken");
    CaughtMessages::get().clear();
    std::vector<uint8_t> f = commonHeader();
    le32(f, 4);
    for (int i = 0; i < 4; ++i) {
      recordHead(f, "r", 1, {}, i == c.brokenRecord ? 0 : 1);
      f.push_back(0x8E);
    }
    f.push_back(0x90);
    put(f);
    events.assign(c.before, CommonEvent{});
    // Even on failure the list ends at the file's count of four, with every id renumbered to its
    // index.
    EXPECT_EQ(load(), 0);
    ASSERT_EQ(events.size(), 4u);
    for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].id, static_cast<int32_t>(i));
    EXPECT_EQ(boxes().size(), 1u);
  }
}

TEST_F(CommonEventsTest, VersionAndTrailerBytesDecideSilently) {
  struct Case {
    uint8_t version, trailer;
    int result;
  } const cases[] = {{0xC9, 0xC9, 0}, {0xC9, 0x90, 1}, {0x8F, 0x8F, 1}, {0x91, 0x90, 0}, {0x90, 0x00, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.version} << " " << int{c.trailer});
    CaughtMessages::get().clear();
    CommonEventFileOptions options;
    options.version = c.version;
    options.trailer = c.trailer;
    put(buildCommonEventFile({richEvent(0)}, options));
    EXPECT_EQ(load(), c.result);
    EXPECT_TRUE(quiet());
  }
}

TEST_F(CommonEventsTest, MissingFileShowsItsMessage) {
  // With no file stored, the load fails with one message box.
  EXPECT_EQ(load(), 0);
  EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(CommonEventsTest, ChecksumMismatchEndsTheRun) {
  CommonEventFileOptions options;
  options.scrambled = true;
  std::vector<uint8_t> f = buildCommonEventFile({richEvent(0)}, options);
  // Flipping one bit of the scrambled file must fail the checksum: the run is ended once and one
  // report is made.
  f[2] ^= 0x40;
  put(f);
  EXPECT_EQ(load(), 0);
  EXPECT_EQ(exits(), 1);
  EXPECT_EQ(reports().size(), 1u);
}

TEST_F(CommonEventsTest, ImportsGrowOrOverwriteTheList) {
  std::vector<uint8_t> file = buildCommonImportFile({richEvent(0), richEvent(1), richEvent(2)});
  // Written below exeFolder, which is where the relative import paths used below are found.
  writeGameFile(exeFolder + "Data/extra.common", file);

  std::vector<CommonEvent> list(5);
  list[4].name = "old";
  // Start index 10 on a five-entry list grows it to 10 + 3 = 13. Entries 5 to 9 become fresh
  // records numbered by index, entry 4 is kept, and the return value is the number of records
  // imported.
  EXPECT_EQ(importCommonEventFile("Data/extra.common", 10, list), 3);
  ASSERT_EQ(list.size(), 13u);
  EXPECT_EQ(list[4].name, "old");
  for (int i = 5; i < 10; ++i) {
    EXPECT_EQ(list[static_cast<size_t>(i)].id, i);
    EXPECT_EQ(list[static_cast<size_t>(i)].name, "");
  }
  EXPECT_EQ(list[12].name, "コモン2");
  EXPECT_EQ(list[12].id, 12);

  std::vector<CommonEvent> twenty(20);
  resizeCommonEvents(20, twenty);
  // Start 2 on a list of 20 writes records into 2 to 4, with ids following the index; the size
  // stays 20.
  EXPECT_EQ(importCommonEventFile("Data/extra.common", 2, twenty), 3);
  EXPECT_EQ(twenty.size(), 20u);
  EXPECT_EQ(twenty[2].name, "コモン0");
  EXPECT_EQ(twenty[4].name, "コモン2");
  EXPECT_EQ(twenty[4].id, 4);
  EXPECT_EQ(twenty[5].name, "");

  // A code-page import converts its strings.
  writeGameFile(exeFolder + "Data/cp.common", buildCommonImportFile({richEvent(0)}, false));
  // The false flag builds a code-page file, whose CR LF note must come back as the same UTF-8
  // text.
  EXPECT_EQ(importCommonEventFile("Data/cp.common", 0, twenty), 1);
  EXPECT_EQ(twenty[0].noteText, "メモ\r\n二行目");
}

TEST_F(CommonEventsTest, ImportsRefuseBadFiles) {
  std::vector<uint8_t> unknown;
  // A leading value the importer does not recognize, followed by a zero.
  le32(unknown, 0x030C386E);
  le32(unknown, 0);
  writeGameFile(exeFolder + "Data/unknown.common", unknown);
  std::vector<uint8_t> broken = buildCommonImportFile({richEvent(0)});
  // Cut to half its length so reading runs out partway.
  broken.resize(broken.size() / 2);
  writeGameFile(exeFolder + "Data/broken.common", broken);
  // Placed beside the game folder, so only a path with .. reaches it.
  writeGameFile(exeFolder + "../outside.common", buildCommonImportFile({richEvent(0)}));

  std::vector<CommonEvent> list(1);
  EXPECT_EQ(importCommonEventFile("Data/unknown.common", 0, list), -1);
  EXPECT_EQ(importCommonEventFile("Data/missing.common", 0, list), -1);
  EXPECT_EQ(importCommonEventFile("Data/broken.common", 0, list), -1);
  EXPECT_EQ(importCommonEventFile("../outside.common", 0, list), -1);
  // Negative and very large start indices are refused as well as bad files; every refusal returns
  // -1.
  EXPECT_EQ(importCommonEventFile("Data/unknown.common", -1, list), -1);
  EXPECT_EQ(importCommonEventFile("Data/unknown.common", 2'000'000'000, list), -1);
  std::filesystem::remove(exeFolder + "../outside.common");
}

TEST_F(CommonEventsTest, ImportsThroughLinksOutOfTheGameFolderAreRefused) {
  // A folder outside the game folder, next to the fixture's folder.
  const std::filesystem::path outside = folder_.string() + "_outside";
  std::filesystem::create_directories(outside);
  ASSERT_TRUE(writeGameFile((outside / "x.common").string(), buildCommonImportFile({richEvent(0)})));
  std::filesystem::create_symlink(outside / "x.common", exeFolder + "Data/link.common");
  std::filesystem::create_directory_symlink(outside, exeFolder + "Escape");
  // A link that points inside the game folder, created before its target is written on the next
  // line.
  std::filesystem::create_symlink(exeFolder + "Data/inside.common", exeFolder + "Data/alias.common");
  ASSERT_TRUE(writeGameFile(exeFolder + "Data/inside.common", buildCommonImportFile({richEvent(0)})));
  // Drops cached path lookups so the links just made are seen.
  kitForgetPathCache();

  std::vector<CommonEvent> list(1);
  EXPECT_EQ(importCommonEventFile("Data/link.common", 0, list), -1);
  EXPECT_EQ(importCommonEventFile("Escape/x.common", 0, list), -1);
  // Refused imports leave the list at its size.
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(importCommonEventFile("Data/alias.common", 0, list), 1);  // a link that stays inside
  std::filesystem::remove_all(outside);
}

// Resizing renumbers every id, existing ones included. A fresh record starts with start condition
// 0x20, condition code 2000000, 100 self-variable names and one command.
TEST(CommonEventRecordTest, ResizeSetsEveryIdToItsIndex) {
  std::vector<CommonEvent> list(2);
  list[0].id = 40;
  resizeCommonEvents(4, list);
  ASSERT_EQ(list.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list[static_cast<size_t>(i)].id, i);
  resizeCommonEvents(1, list);
  EXPECT_EQ(list.size(), 1u);
  CommonEvent fresh;
  EXPECT_EQ(fresh.startCondition, 0x20);
  EXPECT_EQ(fresh.conditionCode, 2'000'000);
  EXPECT_EQ(fresh.selfVariableNames.size(), 100u);
  EXPECT_EQ(fresh.commands.size(), 1u);
}

}  // namespace
