#include "core/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/hex_text.h"

namespace {

struct CodePageCase {
  const char* locale;
  std::u16string wide;   // what the code-page bytes stand for
  std::string bytes;     // the code page's form
  bool roundTrip;        // bytes -> wide gives `wide` back
};

// Each code page with the characters whose mapping differs between the
// usual tables: backslash and tilde stay ASCII, the wave dash and its
// full-width twin share one code, the yen sign has no place of its own
// outside 1252, and characters a page lacks become "?".
const CodePageCase kCodePageCases[] = {
    // 932
    {"jpn_jpn.932", u"\\", "\x5C", true},
    {"jpn_jpn.932", u"~", "\x7E", true},
    {"jpn_jpn.932", u"\uFF5E", "\x81\x60", true},    // full-width tilde, Windows' reading of 81 60
    {"jpn_jpn.932", u"\u301C", "\x81\x60", false},   // wave dash
    {"jpn_jpn.932", u"\u00A5", "\x5C", false},       // yen sign best-fits to the backslash code
    {"jpn_jpn.932", u"\u203E", "\x7E", false},       // overline
    {"jpn_jpn.932", u"\uFFE5", "\x81\x8F", true},    // full-width yen
    {"jpn_jpn.932", u"\uFF3C", "\x81\x5F", true},    // full-width backslash
    {"jpn_jpn.932", u"\uFF0D", "\x81\x7C", true},    // minus sign in 932 reads as full-width hyphen-minus
    {"jpn_jpn.932", u"\u2212", "\x81\x7C", false},
    {"jpn_jpn.932", u"\u2225", "\x81\x61", true},
    {"jpn_jpn.932", u"\u2016", "\x81\x61", false},
    {"jpn_jpn.932", u"\u65E5\u672C\u8A9E", "\x93\xFA\x96\x7B\x8C\xEA", true},
    {"jpn_jpn.932", u"\uFF71", "\xB1", true},        // half-width katakana A
    {"jpn_jpn.932", u"\u2460", "\x87\x40", true},    // NEC row 13
    {"jpn_jpn.932", u"\u0080", "\x80", true},        // bytes the Windows table has beyond glibc
    {"jpn_jpn.932", u"\uF8F0", "\xA0", true},
    {"jpn_jpn.932", u"\uF8F3", "\xFF", true},
    {"jpn_jpn.932", u"\u00E9", "?", false},
    {"jpn_jpn.932", u"\uAC00", "?", false},
    {"jpn_jpn.932", u"\U0001F600", "?", false},      // a surrogate pair is one missing character
    // 949
    {"KOR_KOR.949", u"\\", "\x5C", true},
    {"KOR_KOR.949", u"\uAC00\uD55C", "\xB0\xA1\xC7\xD1", true},
    {"KOR_KOR.949", u"\uFF5E", "\xA2\xA6", true},
    {"KOR_KOR.949", u"\u20AC", "\xA2\xE6", true},
    {"KOR_KOR.949", u"\u301C", "?", false},
    {"KOR_KOR.949", u"\u00A5", "?", false},
    // 950
    {"cht_hkg.950", u"\\", "\x5C", true},
    {"cht_hkg.950", u"\u4E2D\u6587", "\xA4\xA4\xA4\xE5", true},
    {"cht_hkg.950", u"\uFF5E", "\xA1\xE3", true},
    {"cht_hkg.950", u"\u20AC", "\xA3\xE1", true},
    {"cht_hkg.950", u"\u00A5", "?", false},
    // 936
    {"chs_chn.936", u"\\", "\x5C", true},
    {"chs_chn.936", u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4", true},
    {"chs_chn.936", u"\u20AC", "\x80", true},
    {"chs_chn.936", u"\u00E9", "\xA8\xA6", true},
    {"chs_chn.936", u"\uFF5E", "\xA1\xAB", true},
    {"chs_chn.936", u"\u00A5", "?", false},
    // 1252
    {"ENU_USA.1252", u"\\~", "\x5C\x7E", true},
    {"ENU_USA.1252", u"\u00A5\u00E9\u00FF", "\xA5\xE9\xFF", true},
    {"ENU_USA.1252", u"\u20AC\u2019", "\x80\x92", true},
    {"DEU_DEU.1252", u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D", true},  // unassigned bytes
    {"ENU_USA.1252", u"\u301C", "?", false},
    {"ENU_USA.1252", u"a\u3042b", "a?b", false},
};

TEST(TextEncodingCodePages, WideToCodePageAndBack) {
  for (const CodePageCase& c : kCodePageCases) {
    SCOPED_TRACE(std::string(c.locale) + " " + hex(c.wide));
    EXPECT_EQ(hex(std::string(wideToCodePage(c.wide.c_str(), c.locale))), hex(c.bytes));
    if (c.roundTrip) {
      int length = -1;
      const std::string utf8 = codePageToUtf8(c.bytes.c_str(), &length, c.locale);
      EXPECT_EQ(hex(std::u16string(utf8ToWide(utf8.c_str()))), hex(c.wide));
      EXPECT_EQ(length, static_cast<int>(utf8.size()));
    }
  }
}

TEST(TextEncodingCodePages, Utf8ToCodePageGoesThroughWide) {
  EXPECT_EQ(hex(std::string(utf8ToCodePage("\xE6\x97\xA5\xE6\x9C\xAC", "jpn_jpn.932"))), hex(std::string("\x93\xFA\x96\x7B")));
  EXPECT_EQ(hex(std::string(utf8ToCodePage("caf\xC3\xA9", "ENU_USA.1252"))), hex(std::string("caf\xE9")));
}

struct InvalidBytesCase {
  const char* locale;
  std::string bytes;
  std::u16string wide;
};

// A byte sequence without a character becomes U+30FB in the CJK pages, a
// pair counting once; the bytes after it are read normally again.
const InvalidBytesCase kInvalidBytesCases[] = {
    {"jpn_jpn.932", "a\x85\x40z", u"a\u30FBz"},        // unassigned pair
    {"jpn_jpn.932", "a\x81", u"a\u30FB"},              // lead byte cut off by the end
    {"jpn_jpn.932", "\x81\x20z", u"\u30FB z"},         // lead byte before a byte that cannot trail
    {"KOR_KOR.949", "\xC9\x41!", u"\u30FB!"},
    {"chs_chn.936", "\xFF!", u"\u30FB!"},
    {"cht_hkg.950", "\xA1", u"\u30FB"},
};

TEST(TextEncodingCodePages, InvalidBytesAreReplaced) {
  for (const InvalidBytesCase& c : kInvalidBytesCases) {
    SCOPED_TRACE(std::string(c.locale) + " " + hex(c.bytes));
    const std::string utf8 = codePageToUtf8(c.bytes.c_str(), nullptr, c.locale);
    EXPECT_EQ(hex(std::u16string(utf8ToWide(utf8.c_str()))), hex(c.wide));
  }
}

TEST(TextEncodingCodePages, LocaleNames) {
  EXPECT_EQ(codePageOfLocale("jpn_jpn.932"), 932);
  EXPECT_EQ(codePageOfLocale("ENU_USA.1252"), 1252);
  EXPECT_EQ(codePageOfLocale("x.949.1"), 949);
  EXPECT_EQ(codePageOfLocale("936"), 936);
  EXPECT_EQ(codePageOfLocale(""), 0);
  EXPECT_EQ(codePageOfLocale("jpn_jpn."), 0);
  EXPECT_EQ(codePageOfLocale("jpn_jpn.abc"), 0);
  EXPECT_EQ(codePageOfLocale("x.99999999999999999999"), 0);
  // Code page 0 and pages nobody knows convert with the default page.
  for (const char* locale : {"", "jpn_jpn.", "x.123456", "x.99999999999999999999"}) {
    SCOPED_TRACE(locale);
    EXPECT_EQ(codePageToUtf8("\x93\xFA", nullptr, locale), "\xE6\x97\xA5");
  }
  EXPECT_EQ(codePageToUtf8("\xE6\x97\xA5", nullptr, "x.65001"), "\xE6\x97\xA5");
}

TEST(TextEncodingCodePages, ByteOrderMarkIsDroppedOnlyBeforeText) {
  EXPECT_EQ(std::string(wideToCodePage(u"\uFEFFabc", "jpn_jpn.932")), "abc");
  EXPECT_EQ(std::string(wideToCodePage(u"\uFFFEabc", "jpn_jpn.932")), "abc");
  EXPECT_EQ(std::string(wideToCodePage(u"\uFEFF", "x.65001")), "\xEF\xBB\xBF");
  EXPECT_EQ(std::string(wideToCodePage(u"\uFEFF", "jpn_jpn.932")), "?");
}

TEST(TextEncodingCodePages, EmptyAndNullTexts) {
  int length = 7;
  EXPECT_EQ(codePageToUtf8("", &length, "jpn_jpn.932"), "");
  EXPECT_EQ(length, 0);
  length = 7;
  EXPECT_EQ(codePageToUtf8(static_cast<const char*>(nullptr), &length, "jpn_jpn.932"), "");
  EXPECT_EQ(length, 0);
  EXPECT_EQ(std::u16string(utf8ToWide(static_cast<const char*>(nullptr))), u"");
  EXPECT_EQ(std::string(wideToUtf8(static_cast<const char16_t*>(nullptr))), "");
  EXPECT_EQ(std::string(wideToCodePage(nullptr, "jpn_jpn.932")), "");
  EXPECT_EQ(std::string(utf8ToCodePage(static_cast<const char*>(nullptr), "jpn_jpn.932")), "");
}

TEST(TextEncodingCodePages, ConversionStopsAtFirstZero) {
  const std::string withZero("\x93\xFA\0\x96\x7B", 5);
  EXPECT_EQ(codePageToUtf8(withZero, nullptr, "jpn_jpn.932"), "\xE6\x97\xA5");
  EXPECT_EQ(std::u16string(utf8ToWide(std::string("a\0b", 3))), u"a");
}

struct KeepingBlocksCase {
  const char* name;
  std::string input;
  std::string expected;
};

const KeepingBlocksCase kKeepingBlocksCases[] = {
    {"block between words", "\x93\xFA\x01\x02\x01\x96\x7B", "\xE6\x97\xA5\x01\x02\x01\xE6\x9C\xAC"},
    // The block's argument bytes look like a 932 lead byte; they must pass unchanged.
    {"block bytes untouched", "a\x01\x04\x05\x93\x81z", "a\x01\x04\x05\x93\x81z"},
    {"block at the start", "\x01\x02\x01\x93\xFA", "\x01\x02\x01\xE6\x97\xA5"},
    {"block cut off by the end", "a\x01\x09\x05", "a\x01\x09\x05"},
    {"0x01 at the very end", "a\x01", "a\x01"},
    // A length byte above 15 is no block: everything converts plainly, and
    // 0x10 is a plain byte.
    {"length 16", "\x93\xFA\x01\x10\x93\xFA", "\xE6\x97\xA5\x01\x10\xE6\x97\xA5"},
    {"no block", "\x93\xFA", "\xE6\x97\xA5"},
    {"empty", "", ""},
};

TEST(TextEncodingKeepingBlocks, Table) {
  for (const KeepingBlocksCase& c : kKeepingBlocksCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hex(codePageToUtf8KeepingBlocks(c.input, "jpn_jpn.932")), hex(c.expected));
  }
}

struct Utf8Case {
  std::string utf8;
  std::u16string wide;
};

// Malformed UTF-8 gives one U+FFFD per maximal bad subpart.
const Utf8Case kUtf8ToWideCases[] = {
    {"abc", u"abc"},
    {"\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", u"\u00E9\u3042\U0001F600"},
    {"\xEF\xBB\xBFx", u"\uFEFFx"},
    {"\x80", u"\uFFFD"},                        // lone continuation byte
    {"\xC0\x80", u"\uFFFD\uFFFD"},              // overlong zero
    {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},    // overlong slash
    {"\xE3\x81", u"\uFFFD"},                    // cut short at the end
    {"\xE3\x81z", u"\uFFFDz"},                  // cut short before ASCII
    {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},    // encoded surrogate
    {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
    {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"\xFF", u"\uFFFD"},
};

TEST(TextEncodingUtf, Utf8ToWide) {
  for (const Utf8Case& c : kUtf8ToWideCases) {
    SCOPED_TRACE(hex(c.utf8));
    EXPECT_EQ(hex(std::u16string(utf8ToWide(c.utf8))), hex(c.wide));
  }
}

TEST(TextEncodingUtf, WideToUtf8) {
  EXPECT_EQ(std::string(wideToUtf8(u"\u00E9\u3042\U0001F600")), "\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80");
  const char16_t loneHigh[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(std::string(wideToUtf8(loneHigh)), "a\xEF\xBF\xBD" "b");
  const char16_t loneLowAtEnd[] = {0xDC00, 0};
  EXPECT_EQ(std::string(wideToUtf8(loneLowAtEnd)), "\xEF\xBF\xBD");
  const char16_t highAtEnd[] = {u'x', 0xD83D, 0};
  EXPECT_EQ(std::string(wideToUtf8(highAtEnd)), "x\xEF\xBF\xBD");
}

struct ValidUtf8Case {
  const char* text;
  bool valid;
};

// The test is structural on purpose: it decides whether a file is UTF-8 at
// all, so overlong forms pass.
const ValidUtf8Case kValidUtf8Cases[] = {
    {"", true},
    {"plain", true},
    {"\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", true},
    {"\xC0\x80", true},              // overlong: accepted
    {"\xE0\x80\xAF", true},          // overlong: accepted
    {"\x80", false},
    {"a\xBF", false},
    {"\xE3\x81", false},             // truncated at the end
    {"\xE3\x81z", false},            // truncated before ASCII
    {"\xF0\x9F\x98", false},
    {"\xF8\x88\x80\x80\x80", false},
    {"\xFF", false},
    {"\x93\xFA\x96\x7B", false},     // a 932 text
};

TEST(TextEncodingUtf, IsValidUtf8) {
  for (const ValidUtf8Case& c : kValidUtf8Cases) {
    SCOPED_TRACE(hex(std::string(c.text)));
    EXPECT_EQ(isValidUtf8(c.text), c.valid);
  }
  EXPECT_FALSE(isValidUtf8(nullptr));
}

struct ColumnsCase {
  const char* name;
  std::string text;
  int columns;
};

const ColumnsCase kColumnsCases[] = {
    {"ascii", "abc", 3},
    {"half-width katakana", "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3", 3},
    {"hiragana", "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", 6},
    {"half-width full stop is outside the narrow forms", "\xEF\xBD\xA1", 2},
    {"last narrow form U+FFDF", "\xEF\xBF\x9F", 1},
    {"U+FFE0 is wide", "\xEF\xBF\xA0", 2},
    {"latin small e acute", "\xC3\xA9", 2},
    {"U+3F80", "\xE3\xBE\x80", 2},
    {"tab joins the next run", "\ta", 2},
    {"trailing tab measures nothing", "a\t", 1},
    {"emoji", "\xF0\x9F\x98\x80", 2},
    {"cut short at the end", "a\xE3\x81", 3},
    {"stray continuation bytes", "\x80\x80" "a", 2},
    {"empty", "", 0},
};

TEST(TextEncodingColumns, Table) {
  for (const ColumnsCase& c : kColumnsCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(countDisplayColumns(c.text), c.columns);
  }
  EXPECT_EQ(countDisplayColumns(static_cast<const char*>(nullptr)), 0);
}

// Arbitrary bytes through every conversion: nothing breaks, and whatever
// comes out as UTF-8 is well formed.
TEST(TextEncodingUtf, ArbitraryBytesGiveWellFormedText) {
  uint32_t state = 12345;
  auto nextByte = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<char>(1 + (state >> 16) % 255);  // no zero: the whole text counts
  };
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int length = 1 + round % 23;
    for (int i = 0; i < length; ++i) bytes.push_back(nextByte());
    const std::string viaWide = wideToUtf8(utf8ToWide(bytes));
    ASSERT_TRUE(isValidUtf8(viaWide.c_str())) << hex(bytes);
    EXPECT_EQ(std::string(wideToUtf8(utf8ToWide(viaWide))), viaWide) << hex(bytes);
    for (const char* locale : {"jpn_jpn.932", "KOR_KOR.949", "cht_hkg.950", "chs_chn.936", "ENU_USA.1252"}) {
      const std::string utf8 = codePageToUtf8(bytes, nullptr, locale);
      ASSERT_TRUE(isValidUtf8(utf8.c_str())) << locale << " " << hex(bytes);
      EXPECT_FALSE(utf8.empty()) << locale << " " << hex(bytes);
      const std::string keeping = codePageToUtf8KeepingBlocks(bytes, locale);
      EXPECT_FALSE(keeping.empty()) << locale << " " << hex(bytes);
      std::string(utf8ToCodePage(bytes, locale));
    }
    countDisplayColumns(bytes);
  }
}

TEST(TextEncodingRings, ResultStaysValidForNineFurtherCalls) {
  const char16_t* first = utf8ToWide("first");
  std::vector<const char16_t*> later;
  for (int i = 0; i < 9; ++i) later.push_back(utf8ToWide(std::to_string(i)));
  EXPECT_EQ(std::u16string(first), u"first");
  for (int i = 0; i < 9; ++i) EXPECT_EQ(std::u16string(later[static_cast<size_t>(i)]), std::u16string(1, u'0' + i));
  // The tenth further call takes the first result's slot.
  const char16_t* eleventh = utf8ToWide("last");
  EXPECT_EQ(eleventh, first);
  EXPECT_EQ(std::u16string(first), u"last");
}

TEST(TextEncodingRings, EachFunctionHasItsOwnRing) {
  const char* utf8 = wideToUtf8(u"kept");
  for (int i = 0; i < 20; ++i) {
    wideToCodePage(u"x", "jpn_jpn.932");
    utf8ToCodePage("y", "jpn_jpn.932");
    codePageToUtf8("z", nullptr, "jpn_jpn.932");
  }
  EXPECT_STREQ(utf8, "kept");
}

TEST(TextEncodingRings, InputFromTheSameRingIsSafe) {
  // Passing a result that lies in the slot about to be reused.
  const char* text = wideToUtf8(u"\u3042");
  for (int i = 0; i < 9; ++i) wideToUtf8(u"x");
  EXPECT_STREQ(wideToUtf8(utf8ToWide(text)), "\xE3\x81\x82");
}

TEST(TextEncodingRings, ThreadsDoNotShareRings) {
  const char16_t* mine = utf8ToWide("main thread");
  const char* mineCodePage = wideToCodePage(u"\u65E5", "jpn_jpn.932");
  std::vector<std::thread> workers;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([t, &failures] {
      for (int i = 0; i < 500; ++i) {
        const std::string expected = "t" + std::to_string(t) + "-" + std::to_string(i);
        const char16_t* wide = utf8ToWide(expected);
        const char* back = wideToCodePage(wide, "jpn_jpn.932");
        const std::string utf8 = codePageToUtf8(back, nullptr, "jpn_jpn.932");
        if (utf8 != expected || std::string(wideToUtf8(wide)) != expected) ++failures[static_cast<size_t>(t)];
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[static_cast<size_t>(t)], 0) << "thread " << t;
  EXPECT_EQ(std::u16string(mine), u"main thread");
  EXPECT_EQ(hex(std::string(mineCodePage)), "93 FA");
}

}  // namespace
