/*
 * Tests translation keyed by Japanese UTF-16 text. translateUtf8 and translateWide answer for
 * currentLanguage: 0 gives the key, 1 the English, and other values the error string.
 * buildMessageTable, messageUtf8 and messageWide are tested on small row arrays. The Translate
 * fixture saves the global language before each test and restores it after. Several tests keep
 * returned pointers across later lookups, language changes, table moves and other threads, and
 * check that those results stay valid and unchanged.
 */
#include "i18n/translate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "i18n/language.h"

namespace {

class Translate : public ::testing::Test {
 protected:
  void SetUp() override { savedLanguage_ = currentLanguage; }
  void TearDown() override { currentLanguage = savedLanguage_; }

 private:
  // SetUp always overwrites this before a test body runs.
  int savedLanguage_ = 1;
};

TEST_F(Translate, JapaneseGivesTheKeyAndEnglishItsText) {
  currentLanguage = 0;
  EXPECT_STREQ(translateUtf8(u"左Shift"), "左Shift");
  // The key holds a full-width space and a trailing newline; language 0 returns it unchanged, in
  // UTF-8.
  EXPECT_STREQ(translateUtf8(u"第二次初期化\u3000開始\n"), "第二次初期化\u3000開始\n");
  EXPECT_EQ(std::u16string(translateWide(u"Meiryo")), u"Meiryo");

  currentLanguage = 1;
  EXPECT_STREQ(translateUtf8(u"左Shift"), "Left Shift");
  // English texts need not be translations: a font key maps to another font name, and "□ " maps to
  // "|".
  EXPECT_STREQ(translateUtf8(u"Meiryo"), "MS Gothic");
  EXPECT_EQ(std::u16string(translateWide(u"ＭＳ ゴシック")), u"MS UI Gothic");
  EXPECT_STREQ(translateUtf8(u"□ "), "|");
  // The arrow's English equals its key, so language 1 returns the key's own UTF-8.
  EXPECT_STREQ(translateUtf8(u"←"), "←");
}

TEST_F(Translate, OtherLanguagesAndMissingKeysGiveTheErrorString) {
  for (int language : {2, -1}) {
    currentLanguage = language;
    // Languages 2 and -1 have no table, so even a key present for language 1 gives the error
    // string, narrow and wide alike.
    EXPECT_STREQ(translateUtf8(u"エラー"), "<ERROR STRING>") << language;
    EXPECT_EQ(std::u16string(translateWide(u"エラー")), u"<ERROR STRING>") << language;
  }
  for (int language : {0, 1}) {
    currentLanguage = language;
    EXPECT_STREQ(translateUtf8(u"行 "), language == 0 ? "行 " : "index ");
    // Lookup is exact: "行" without its trailing space misses although "行 " is a key, and the empty
    // key misses as well.
    EXPECT_STREQ(translateUtf8(u"行"), "<ERROR STRING>");
    EXPECT_STREQ(translateUtf8(u""), "<ERROR STRING>");
    EXPECT_EQ(std::u16string(translateWide(u"no such key")), u"<ERROR STRING>");
  }
  // Back to a known language, the tables answer again.
  currentLanguage = 1;
  EXPECT_STREQ(translateUtf8(u"エラー"), "Error");
}

TEST_F(Translate, EveryKeyIsFoundInBothLanguages) {
  for (int language : {0, 1}) {
    currentLanguage = language;
    // Language 0 must return each row's key and language 1 its English; ASSERT stops at the first
    // bad row so one mistake does not flood the log.
    for (const MessageRow& row : messageRows()) {
      const std::u16string_view expected = language == 0 ? row.key : row.english;
      ASSERT_EQ(std::u16string_view(translateWide(row.key)), expected);
      ASSERT_STRNE(translateUtf8(row.key), kErrorString);
    }
  }
}

TEST_F(Translate, ConvertsToStandardUtf8) {
  currentLanguage = 0;
  // Half-width katakana, a full-width space, a wave dash, line breaks.
  EXPECT_STREQ(translateUtf8(u"ｶﾀｶﾅ･ひらがな"), "\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85\xEF\xBD\xA5ひらがな");
  EXPECT_STREQ(translateUtf8(u"【乱数】0 ～ %d "), "\xE3\x80\x90乱数\xE3\x80\x91" "0 \xEF\xBD\x9E %d ");
  EXPECT_STREQ(translateUtf8(u"EditorOptionDataで謎のエラー\r\n終了します"),
               "EditorOptionDataで謎のエラー\r\n終了します");
}

// Forty English rows from index 200 are each looked up twice, with a missing-key lookup in
// between, and the first pointer is kept. EXPECT_EQ compares each kept const char* with the
// std::string by content, so a later lookup that overwrote or freed an earlier result would fail.
TEST_F(Translate, ManyResultsHeldAtOnceStayIntact) {
  currentLanguage = 1;
  std::vector<const char*> held;
  std::vector<std::string> expected;
  const auto rows = messageRows();
  for (std::size_t i = 0; i < 40; ++i) {
    const MessageRow& row = rows[200 + i];
    held.push_back(translateUtf8(row.key));
    expected.push_back(translateUtf8(row.key));
    translateUtf8(u"missing key");
  }
  for (std::size_t i = 0; i < held.size(); ++i) EXPECT_EQ(held[i], expected[i]) << i;
}

// A language-0 pointer keeps its Japanese after the switch to 1 and back again, and the English
// pointer keeps its text too, so each language's results stay apart.
TEST_F(Translate, ResultsSurviveAChangeOfLanguage) {
  currentLanguage = 0;
  const char* japanese = translateUtf8(u"エラー");
  const char16_t* japaneseWide = translateWide(u"エラー");
  currentLanguage = 1;
  const char* english = translateUtf8(u"エラー");
  EXPECT_STREQ(english, "Error");
  EXPECT_STREQ(japanese, "エラー");
  EXPECT_EQ(std::u16string(japaneseWide), u"エラー");
  currentLanguage = 0;
  EXPECT_STREQ(translateUtf8(u"エラー"), "エラー");
  EXPECT_STREQ(english, "Error");
}

// The later "←" row replaces the earlier "Left", so the English table gives the arrow, and the
// duplicate "エラー" leaves three distinct keys. Languages other than 0 and 1 build a table with no
// keys, on which both lookups return nullptr.
TEST(MessageTableBuild, LaterRowsOfTheSameKeyReplaceEarlierOnes) {
  const MessageRow rows[] = {
      {u"←", u"Left"}, {u"エラー", u"Error"}, {u"←", u"←"}, {u"行 ", u"Line "}, {u"エラー", u"Error"},
  };
  const MessageTable english = buildMessageTable(1, rows);
  EXPECT_EQ(english.builtLanguage, 1);
  ASSERT_EQ(english.keyCount, 3u);
  EXPECT_EQ(std::u16string(messageWide(english, u"←")), u"←");
  EXPECT_STREQ(messageUtf8(english, u"←"), "←");
  EXPECT_EQ(messageWide(english, u"行"), nullptr);
  EXPECT_EQ(messageUtf8(english, u"行"), nullptr);

  const MessageTable japanese = buildMessageTable(0, rows);
  EXPECT_STREQ(messageUtf8(japanese, u"行 "), "行 ");

  for (int language : {2, -1}) {
    const MessageTable none = buildMessageTable(language, rows);
    EXPECT_EQ(none.builtLanguage, language);
    EXPECT_EQ(none.keyCount, 0u);
    EXPECT_EQ(messageWide(none, u"←"), nullptr);
    EXPECT_EQ(messageUtf8(none, u"←"), nullptr);
  }
}

// Texts are made at their first lookup; threads that ask for the same one
// at once all get the one lasting copy.
TEST(MessageTableBuild, FirstLookupsFromManyThreadsGetOneText) {
  // Fifty rounds each build a fresh table, so every round's lookup of "a" is its first. Four
  // threads spin on go so their calls land close together; all must get the same pointer, and a
  // later lookup must return it again.
  const MessageRow rows[] = {{u"a", u"Alpha \u3042"}, {u"b", u"Beta"}};
  for (int round = 0; round < 50; ++round) {
    const MessageTable english = buildMessageTable(1, rows);
    std::atomic<bool> go{false};
    std::vector<const char*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) {
      // t is captured by value so each thread writes its own slot; seen is sized beforehand so no
      // reallocation happens while threads write.
      threads.emplace_back([&, t] {
        while (!go.load()) std::this_thread::yield();
        seen[t] = messageUtf8(english, u"a");
      });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    for (const char* text : seen) {
      ASSERT_EQ(text, seen[0]) << round;
      ASSERT_STREQ(text, "Alpha \u3042") << round;
    }
    EXPECT_EQ(messageUtf8(english, u"a"), seen[0]);
  }
}

// The download worker looks up its failure messages while the main thread
// goes on drawing; neither may see the other's results change.
TEST_F(Translate, LookupsFromTwoThreadsStayCorrect) {
  currentLanguage = 1;
  const auto rows = messageRows();
  std::atomic<int> failures{0};
  // Each pass covers every row from offset onward, wrapping round. The worker starts halfway
  // through the table, so the two threads first ask for different texts and later for the same
  // ones; failures is atomic because both increment it.
  auto lookUpAll = [&](std::size_t offset) {
    for (int pass = 0; pass < 20; ++pass) {
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const MessageRow& row = rows[(i + offset) % rows.size()];
        const char* text = translateUtf8(row.key);
        const char16_t* wide = translateWide(row.key);
        if (std::u16string_view(wide) != row.english) ++failures;
        if (std::strcmp(text, kErrorString) == 0) ++failures;
        if (std::strcmp(translateUtf8(u"no such key"), kErrorString) != 0) ++failures;
      }
    }
  };
  std::thread worker(lookUpAll, rows.size() / 2);
  lookUpAll(0);
  worker.join();
  EXPECT_EQ(failures.load(), 0);
}

// The language changes on the main thread (a "Game.dat" read, a loaded save)
// while the worker looks up texts: every lookup sees one language or the
// other, never a torn or stale value the compiler kept in a register.
TEST_F(Translate, LanguageChangesWhileAnotherThreadLooksUp) {
  EXPECT_TRUE((std::is_same_v<std::remove_cvref_t<decltype(currentLanguage)>, std::atomic<int>>));
  std::atomic<bool> done{false};
  std::atomic<int> failures{0}, sawJapanese{0}, sawEnglish{0};
  std::thread worker([&] {
    while (!done.load()) {
      const std::string text = translateUtf8(u"左Shift");
      if (text == "左Shift") ++sawJapanese;
      else if (text == "Left Shift") ++sawEnglish;
      else ++failures;
    }
  });
  // 20000 quick alternations, then up to 200 more with 1 ms sleeps that stop early once the worker
  // has seen both languages.
  for (int i = 0; i < 20000; ++i) currentLanguage = i % 2;
  // Leave time for the worker to see both languages at least once.
  for (int i = 0; i < 200 && (sawJapanese.load() == 0 || sawEnglish.load() == 0); ++i) {
    currentLanguage = i % 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  done = true;
  worker.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_GT(sawJapanese.load(), 0);
  EXPECT_GT(sawEnglish.load(), 0);
}

}  // namespace

namespace {

// EXPECT_STREQ compares content, but EXPECT_EQ on translateWide compares pointers, so a narrow
// UTF-8 key must reach the very same stored text as its UTF-16 form.
TEST_F(Translate, NarrowKeysFindTheSameEntries) {
  for (int language : {0, 1}) {
    currentLanguage = language;
    EXPECT_STREQ(translateUtf8("エラー"), translateUtf8(u"エラー"));
    EXPECT_EQ(translateWide("第二次初期化\u3000開始\n"), translateWide(u"第二次初期化\u3000開始\n"));
    EXPECT_STREQ(translateUtf8("エラー：\\v[の「]」が見つかりません"), translateUtf8(u"エラー：\\v[の「]」が見つかりません"));
    EXPECT_STREQ(translateUtf8("行"), kErrorString);
  }
  currentLanguage = 2;
  EXPECT_STREQ(translateUtf8("エラー"), kErrorString);
}

// Unpaired surrogate halves, including a high half at the very end, each become EF BF BD, the
// UTF-8 of U+FFFD. A paired emoji becomes one four-byte sequence. An empty English text stays
// empty instead of counting as missing.
TEST(MessageTableBuild, TextsOfEveryLengthOfCharacterComeOutAsUtf8) {
  const MessageRow rows[] = {
      {u"a", u"A\u00e9\u3042\U0001F600"},
      {u"lone", u"x\xD800y\xDC00"},  // unpaired halves
      {u"edges", u"\x7F\x80\u07FF\u0800\uFFFF\xD83D"},  // a high half last
      {u"empty", u""},
  };
  const MessageTable english = buildMessageTable(1, rows);
  EXPECT_STREQ(messageUtf8(english, u"a"), "A\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80");
  EXPECT_STREQ(messageUtf8(english, u"lone"), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
  // The one-, two- and three-byte limits are checked: 7F stays one byte, 80 and 7FF take two, 800
  // and FFFF take three.
  EXPECT_STREQ(messageUtf8(english, u"edges"), "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xEF\xBF\xBD");
  EXPECT_STREQ(messageUtf8(english, u"empty"), "");
  EXPECT_EQ(std::u16string(messageWide(english, u"empty")), u"");
}

// A moved table serves the texts it made before the move, and makes the
// rest as the first one would have.
TEST(MessageTableBuild, TextsSurviveAMove) {
  // The pointer made before the move is returned again by the moved table, and "b", never looked
  // up before, is made after the move.
  const MessageRow rows[] = {{u"a", u"A"}, {u"b", u"B"}};
  MessageTable built = buildMessageTable(1, rows);
  const char* a = messageUtf8(built, u"a");
  const MessageTable moved = std::move(built);
  ASSERT_EQ(moved.keyCount, 2u);
  EXPECT_EQ(messageUtf8(moved, u"a"), a);
  EXPECT_STREQ(a, "A");
  EXPECT_STREQ(messageUtf8(moved, u"b"), "B");
}

// A sequence cut short, a byte never valid in UTF-8 and a view holding a single NUL all miss
// instead of being repaired into a key; a well-formed key still finds its row afterward.
TEST_F(Translate, NarrowKeysThatAreNotWellFormedFindNothing) {
  currentLanguage = 1;
  EXPECT_STREQ(translateUtf8("\xE3\x82"), kErrorString);  // "エ" cut short
  EXPECT_STREQ(translateUtf8("\xFF"), kErrorString);
  EXPECT_STREQ(translateUtf8(std::string_view("\0", 1)), kErrorString);
  EXPECT_STREQ(translateUtf8("エラー"), "Error");
}

}  // namespace
