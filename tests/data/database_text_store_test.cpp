#include "data/database_text_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A store over "ab\0" and "cd" as a database file lays them out, the bytes
// owned elsewhere and shared with the store.
DatabaseTextStore viewedStore(std::weak_ptr<std::string>* watch = nullptr) {
  auto file = std::make_shared<std::string>(std::string("ab\0cd", 5));
  if (watch) *watch = file;
  DatabaseTextStore store;
  store.appendSlot(0, 3);
  store.appendSlot(3, 2);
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

}  // namespace
