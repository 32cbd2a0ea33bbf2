#include "data/database_text_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A store over "ab\0" and "cd" as a database file lays them out, the bytes
// owned elsewhere and shared with the store.
DatabaseTextStore viewedStore(std::weak_ptr<std::string>* watch = nullptr) {
  auto file = std::make_shared<std::string>(std::string("ab\0cd", 5));
  if (watch) *watch = file;
  DatabaseTextStore store;
  DatabaseTextStore::Slot* slots = store.appendSlots(2);
  slots[0] = {0, 3};
  slots[1] = {3, 2};
  store.viewStored(file->data(), file->size());
  store.shareView(file);
  return store;
}

TEST(DatabaseTextStore, ViewedTextsLiveAsLongAsTheStoreShares) {
  std::weak_ptr<std::string> watch;
  {
    DatabaseTextStore store = viewedStore(&watch);
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(store.get(0), "ab");
    EXPECT_EQ(store.get(1), "cd");
    DatabaseTextStore copy = store;
    store = DatabaseTextStore();
    EXPECT_EQ(copy.get(1), "cd");
  }
  EXPECT_TRUE(watch.expired());
}

TEST(DatabaseTextStore, ReplacedAndCompactedTextsKeepEveryValue) {
  std::weak_ptr<std::string> watch;
  DatabaseTextStore store = viewedStore(&watch);
  store.resize(4);
  store.set(2, "new");
  // A text taken from the view itself, then enough rewrites to compact.
  store.set(3, store.get(0));
  EXPECT_EQ(store.get(3), "ab");
  const std::string longText(3000, 'x');
  for (int i = 0; i < 6; ++i) store.set(2, longText + std::to_string(i));
  EXPECT_EQ(store.get(0), "ab");
  EXPECT_EQ(store.get(1), "cd");
  EXPECT_EQ(store.get(2), longText + "5");
  EXPECT_EQ(store.get(3), "ab");
  // Compaction took the viewed texts into the store's own bytes.
  EXPECT_TRUE(watch.expired());
}

TEST(DatabaseTextStore, OwningTheViewKeepsOffsetsAndTexts) {
  std::weak_ptr<std::string> watch;
  DatabaseTextStore store = viewedStore(&watch);
  store.resize(3);
  store.set(2, "own");
  DatabaseTextStore before = store;
  store.ownView();
  before = DatabaseTextStore();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(store.get(0), "ab");
  EXPECT_EQ(store.get(1), "cd");
  EXPECT_EQ(store.get(2), "own");
  store.set(1, "later");
  EXPECT_EQ(store.get(1), "later");
}

// Two records of three texts as a database file lays them out (an int32
// length counting a zero, then the bytes), with a number between them
// that no text covers.
std::string recordBytes() {
  std::string bytes;
  auto text = [&](std::string_view stored) {
    const auto length = static_cast<uint32_t>(stored.size());
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((length >> shift) & 0xFF));
    bytes.append(stored);
  };
  text(std::string_view("one\0", 4));
  text(std::string_view("", 0));
  text(std::string_view("cut\0here\0", 9));
  bytes.append("NUMB");
  text(std::string_view("four\0", 5));
  text(std::string_view("five\0", 5));
  text(std::string_view("\0", 1));
  return bytes;
}

DatabaseTextStore recordStore(const std::shared_ptr<std::string>& file) {
  DatabaseTextStore store;
  uint32_t* records = store.appendRecords(2, 3);
  records[0] = 0;
  records[1] = static_cast<uint32_t>(file->find("NUMB") + 4);
  store.viewStored(file->data(), file->size());
  store.shareView(file);
  return store;
}

TEST(DatabaseTextStore, RecordsGiveEachTextByRowAndCellAndByIndex) {
  auto file = std::make_shared<std::string>(recordBytes());
  const DatabaseTextStore store = recordStore(file);
  const char* expected[] = {"one", "", "cut", "four", "five", ""};
  ASSERT_EQ(store.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(store.get(i), expected[i]) << i;
    EXPECT_EQ(store.get(i / 3, i % 3, 3), expected[i]) << i;
  }
}

// Every change turns the rows into slots; the texts not changed keep their
// values, and so does a copy taken before the change, and an owned view.
TEST(DatabaseTextStore, ChangingARecordStoreKeepsEveryOtherText) {
  auto file = std::make_shared<std::string>(recordBytes());
  struct Case {
    const char* what;
    void (*change)(DatabaseTextStore&);
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"set", [](DatabaseTextStore& s) { s.set(4, "FIVE"); }, {"one", "", "cut", "four", "FIVE", ""}},
      {"insert", [](DatabaseTextStore& s) { s.insert(3, 3); }, {"one", "", "cut", "", "", "", "four", "five", ""}},
      {"erase", [](DatabaseTextStore& s) { s.erase(0, 3); }, {"four", "five", ""}},
      {"resize", [](DatabaseTextStore& s) { s.resize(4); }, {"one", "", "cut", "four"}},
      {"own view, then set", [](DatabaseTextStore& s) {
         s.ownView();
         s.set(0, "ONE");
       }, {"ONE", "", "cut", "four", "five", ""}},
      {"append", [](DatabaseTextStore& s) { s.appendStored("new\0", 4); }, {"one", "", "cut", "four", "five", "", "new"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DatabaseTextStore store = recordStore(file);
    const DatabaseTextStore before = store;
    c.change(store);
    std::vector<std::string> texts;
    for (size_t i = 0; i < store.size(); ++i) texts.emplace_back(store.get(i));
    EXPECT_EQ(texts, c.expected);
    EXPECT_EQ(before.get(4), "five");
    EXPECT_EQ(before, recordStore(file));
  }
}

// Long texts grown by appends, beside short ones rewritten until the store
// compacts: every text keeps its value, a text added to itself included,
// and two long cells appended to in turn copy a few times what they end
// up holding, not a copy of each cell per append.
TEST(DatabaseTextStore, AppendsGrowLongTextsInPlace) {
  constexpr size_t kPiece = 16 * 1024;
  constexpr int kRounds = 64;
  DatabaseTextStore store = viewedStore();
  store.resize(5);
  const std::string piece(kPiece, 'p');
  std::string first, second;
  const uint64_t before = databaseTextBytesCopied;
  for (int i = 0; i < kRounds; ++i) {
    ASSERT_EQ(store.append(2, piece, 1 << 30), DatabaseTextStore::Append::appended);
    ASSERT_EQ(store.append(3, std::string(kPiece, 'q'), 1 << 30), DatabaseTextStore::Append::appended);
    store.set(4, "short " + std::to_string(i));
    first += piece;
    second += std::string(kPiece, 'q');
  }
  EXPECT_LE(databaseTextBytesCopied - before, 4 * (first.size() + second.size()));
  EXPECT_EQ(store.get(2), first);
  EXPECT_EQ(store.get(3), second);
  EXPECT_EQ(store.length(2), first.size());
  EXPECT_EQ(store.get(0), "ab");
  EXPECT_EQ(store.get(1), "cd");
  EXPECT_EQ(store.get(4), "short " + std::to_string(kRounds - 1));
  // A text added to itself; a zero byte ends what is added.
  ASSERT_EQ(store.append(2, store.get(2), 1 << 30), DatabaseTextStore::Append::appended);
  EXPECT_EQ(store.get(2), first + first);
  ASSERT_EQ(store.append(0, std::string_view("xy\0z", 4), 1 << 30), DatabaseTextStore::Append::appended);
  EXPECT_EQ(store.get(0), "abxy");
  // Past the limit nothing changes.
  EXPECT_EQ(store.append(3, "r", second.size()), DatabaseTextStore::Append::tooLong);
  EXPECT_EQ(store.get(3), second);
  EXPECT_EQ(store.append(3, "", second.size()), DatabaseTextStore::Append::appended);
  // A copy, an erase and a set over a long text.
  const DatabaseTextStore copy = store;
  store.erase(2, 1);
  EXPECT_EQ(store.get(2), second);
  store.set(2, "gone");
  EXPECT_EQ(store.get(2), "gone");
  EXPECT_EQ(copy.get(2), first + first);
  EXPECT_EQ(copy.get(3), second);
}

}  // namespace
