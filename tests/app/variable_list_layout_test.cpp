// The variable list's pages for a System Database written to disk by the
// builder and read back as the player reads it.

#include "app/variable_list_layout.h"

#include <gtest/gtest.h>

#include "app/utf8_cut.h"
#include "data/database_test_support.h"
#include "i18n/language.h"
#include "state/system_state.h"
#include "state/variable_store.h"

namespace {

// The fixture writes a System Database with types 0 to 14 through the builder and loads it back
// the way the player does. Only types 4, 5, 6 and 14 carry entry names. It also fills a store of
// two 10-variable sets and ten string variables, and TearDown puts back the store and the system
// state.
class VariableListLayoutTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // Saved before any change so TearDown can restore the store in full.
    savedStore_ = variableStore;
    Database db;
    db.kind = kSystemDatabase;
    // Turns a list of names into entries with one value field each.
    auto named = [](std::vector<std::string> names) {
      std::vector<DemoEntry> entries;
      for (std::string& name : names) entries.push_back({std::move(name), {0}, {}});
      return entries;
    };
    for (int type = 0; type <= 14; ++type) {
      std::vector<DemoEntry> entries;
      if (type == 4) entries = named({"Hero name", "Long text"});
      if (type == 5) entries = named({"Map name"});
      if (type == 6) entries = named({"Money", "Steps"});
      if (type == 14) entries = named({"Gold", "Level", "HP", "MP", "EXP"});
      addDatabaseType(db, "Type " + std::to_string(type), {"v"}, {1000}, entries);
    }
    std::string error;
    ASSERT_TRUE(writeDatabaseFiles(dataPath, kSystemDatabaseStem, db, {}, &error)) << error;
    systemDatabase = Database();
    systemDatabase.kind = kSystemDatabase;
    // A return of 1 means the database loaded.
    ASSERT_EQ(loadDatabase(systemDatabase, kSystemDatabaseStem), 1);

    variableStore = VariableStore();
    variableStore.variableSets.assign(2, std::vector<int32_t>(10, 0));  // set 1 has no names
    variableStore.variableSets[0][1] = 42;
    variableStore.stringVariables.assign(10, "");
    variableStore.stringVariables[0] = "Alice";
    variableStore.stringVariables[1] = std::string(40, 'x');
    // Taken before the two writes below, so TearDown's restore also undoes anything they change in
    // systemState.
    savedSystem_ = systemState;
    variableStore.writeLocationInt(9'000'000, 1234);
    variableStore.writeLocationInt(9'000'001, 56);
  }
  void TearDown() override {
    variableStore = savedStore_;
    systemState = savedSystem_;
    DatabaseTest::TearDown();
  }

 private:
  VariableStore savedStore_;
  SystemState savedSystem_;
};

// Only named variables are listed: set 0 holds 10 values, yet only the 5 names in type 14 appear.
// Types 4, 6 and 5 name the string, Sys and Sys String sections. Each entry shows the index, the
// value right-aligned and the name in brackets.
TEST_F(VariableListLayoutTest, SectionsNameEveryVariableFromTheSystemDatabase) {
  const VariableListContent content = collectVariableList();
  ASSERT_EQ(content.sections.size(), 4u);
  EXPECT_EQ(content.sections[0].header, "* Normal Value-----");
  EXPECT_EQ(content.sections[0].entries,
            (std::vector<std::string>{"@V0-00:    0(Gold)", "@V0-01:   42(Level)", "@V0-02:    0(HP)",
                                      "@V0-03:    0(MP)", "@V0-04:    0(EXP)"}));
  // A 40-byte string variable shows its first 32 bytes.
  EXPECT_EQ(content.sections[1].entries,
            (std::vector<std::string>{"*S00:Alice(Hero name)", "*S01:" + std::string(32, 'x') + "(Long text)"}));
  EXPECT_EQ(content.sections[2].entries.size(), 2u);
  EXPECT_EQ(content.sections[3].entries.size(), 1u);
  // 5 + 2 + 2 + 1 names, and -1 for the variable set without names.
  EXPECT_EQ(content.total, 9);
}

// At scale 1 with a height of 60, rows are 10 pixels apart. Texts fill a 320-pixel column
// downward, then the second column, then a new page.
TEST_F(VariableListLayoutTest, ColumnsFillDownThenAcrossThenPages) {
  const VariableListContent content = collectVariableList();
  // 640 x 60: entries start above y 32, headers above y 52; a page holds
  // two 320-pixel columns.
  const VariableListLayout layout = layoutVariableList(content, 640, 60, 1);
  EXPECT_EQ(layout.pageWidth, 640);
  struct Expected {
    int32_t x, y;
    bool header;
    const char* text;
  };
  auto expectPage = [](const VariableListPage& page, const std::vector<Expected>& expected) {
    ASSERT_EQ(page.texts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(expected[i].text);
      EXPECT_EQ(page.texts[i].x, expected[i].x);
      EXPECT_EQ(page.texts[i].y, expected[i].y);
      EXPECT_EQ(page.texts[i].header, expected[i].header);
      EXPECT_EQ(page.texts[i].text, expected[i].text);
    }
  };
  ASSERT_EQ(layout.pages.size(), 2u);
  expectPage(layout.pages[0], {{0, 10, true, "* Normal Value-----"},
                               {0, 20, false, "@V0-00:    0(Gold)"},
                               {0, 30, false, "@V0-01:   42(Level)"},
                               {320, 0, false, "@V0-02:    0(HP)"},
                               {320, 10, false, "@V0-03:    0(MP)"},
                               {320, 20, false, "@V0-04:    0(EXP)"},
                               // A header may start lower than an entry.
                               {320, 30, true, "* String Value---"}});
  expectPage(layout.pages[1], {{0, 0, false, "*S00:Alice(Hero name)"},
                               {0, 10, false, "*S01:xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx(Long text)"},
                               {0, 20, true, "* Sys Value-----"},
                               {0, 30, false, "*Sys00: 1234(Money)"},
                               {320, 0, false, "*Sys01:   56(Steps)"},
                               {320, 10, true, "* Sys String(Read only)---"},
                               {320, 20, false, "*SysS00:(Map name)"}});
  // shown is the number of entries, not headers, listed up to the end of that page, and
  // shownBefore is the count before it: 5, then 10.
  EXPECT_EQ(layout.pages[0].shownBefore, 0);
  EXPECT_EQ(layout.pages[0].shown, 5);
  EXPECT_EQ(layout.pages[1].shownBefore, 5);
  EXPECT_EQ(layout.pages[1].shown, 10);
  EXPECT_EQ(layout.lastColumnX, 320);
}

// An 800 or 640 wide screen gets a 640-wide page, and 1280 at scale 2 gets 1280. A screen narrower
// than one column still gets a 320-wide page.
TEST_F(VariableListLayoutTest, PageWidthFollowsTheScreen) {
  const VariableListContent content = collectVariableList();
  EXPECT_EQ(layoutVariableList(content, 800, 600, 1).pageWidth, 640);
  EXPECT_EQ(layoutVariableList(content, 1280, 960, 2).pageWidth, 1280);
  EXPECT_EQ(layoutVariableList(content, 200, 600, 1).pageWidth, 320);
  // Everything fits one tall page in one column.
  const VariableListLayout tall = layoutVariableList(content, 640, 480, 1);
  ASSERT_EQ(tall.pages.size(), 1u);
  EXPECT_EQ(tall.lastColumnX, 0);
  EXPECT_EQ(tall.pages[0].shown, 10);
}

// The limit counts bytes, and a character that would cross it is dropped whole. "ab" plus a 3-byte
// character ends at byte 5, so a limit of 4 keeps "ab" and a limit of 5 keeps all of it.
TEST(Utf8CutTest, NeverCutsACharacter) {
  EXPECT_EQ(cutUtf8("abc", 32), "abc");
  EXPECT_EQ(cutUtf8("ab\xE3\x81\x82", 4), "ab");
  EXPECT_EQ(cutUtf8("ab\xE3\x81\x82", 5), "ab\xE3\x81\x82");
  EXPECT_EQ(cutUtf8(std::string(40, 'x'), 32), std::string(32, 'x'));
}

// Each byte that is not part of a valid UTF-8 sequence is replaced by the given character, and
// valid sequences pass through untouched. A truncated sequence gives one mark per byte, as do
// overlong forms, surrogates and code points past U+10FFFF.
TEST(Utf8CutTest, BytesThatAreNoUtf8AreShownAsGiven) {
  struct Case {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"well formed, one to four bytes", "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80"},
      {"a byte of Latin-1", "caf\xE9:0", "caf?:0"},
      {"bytes never in UTF-8", "\xFF\xFE\xC0\xC1\xF5", "?????"},
      {"a stray continuation byte", "a\x80" "b", "a?b"},
      {"a character cut short", "a\xE3\x81", "a??"},
      {"a character cut short before another", "\xE3\x81\xC3\xA9", "??\xC3\xA9"},
      {"an overlong form", "\xE0\x80\xAF", "???"},
      {"a surrogate", "\xED\xA0\x80", "???"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "????"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8WithBadBytesAs(c.text, '?'), c.shown);
  }
}

}  // namespace
