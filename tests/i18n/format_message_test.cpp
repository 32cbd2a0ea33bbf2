/*
 * Tests printf-style formatting. normalizePrintfFormat rewrites the I64 and I32 length prefixes
 * and leaves literal percent signs alone. formatMessage substitutes arguments and gives back the
 * format unchanged when they do not fit. A format looked up through translateUtf8 follows
 * currentLanguage, which the last test saves and restores.
 */
#include "i18n/format_message.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "i18n/language.h"
#include "i18n/translate.h"

namespace {

TEST(NormalizePrintfFormat, RewritesOnlyWindowsLengthPrefixes) {
  struct Case {
    const char* format;
    const char* expected;
  };
  // %I64d becomes %lld and %I32d becomes %d with flags, widths and precisions kept; escaped %%, a
  // lone or trailing % and the incomplete %I6 pass through untouched.
  const Case cases[] = {
      {"%I64d", "%lld"},
      {"FPS[%d=%I64d.%I64dms<%s>]", "FPS[%d=%lld.%lldms<%s>]"},
      {"%-5I64d|%08.3I64d", "%-5lld|%08.3lld"},
      {"%I32d", "%d"},
      {"100%% I64d %%I64d", "100%% I64d %%I64d"},
      {"[%]", "[%]"},
      {"trailing %", "trailing %"},
      {"%I6", "%I6"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(normalizePrintfFormat(c.format), c.expected) << c.format;
}

TEST(FormatMessage, SubstitutesTheConversionsInUse) {
  // Widths and precisions apply: %5d pads 42 with three spaces, %.2i turns 3 into 03, and %.2f
  // turns 59.5 into 59.50.
  EXPECT_EQ(formatMessage("%d|%5d|%.2i|%s|%2dms|%.2f", 7, 42, 3, "name", 5, 59.5), "7|   42|03|name| 5ms|59.50");
  EXPECT_EQ(formatMessage("%s", std::string("text")), "text");
}

TEST(FormatMessage, I64dIsASigned64BitConversion) {
  const int64_t big = -5000000000LL;
  EXPECT_EQ(formatMessage("%I64d.%I64dms", big, int64_t{3}), "-5000000000.3ms");
  // INT64_MAX prints in full, and a plain int given to %I64d still prints as 12.
  EXPECT_EQ(formatMessage("%I64d", INT64_MAX), "9223372036854775807");
  EXPECT_EQ(formatMessage("%I64d", 12), "12");
}

TEST(FormatMessage, BadArgumentsNeverCrash) {
  // Too few arguments, a string for a number, a literal "%" that starts no
  // conversion: the format comes back as it is.
  EXPECT_EQ(formatMessage("Ev%d Common%d Line%d", 1), "Ev%d Common%d Line%d");
  EXPECT_EQ(formatMessage("%d items", "seven"), "%d items");
  EXPECT_EQ(formatMessage("Volume [%]", 3), "Volume [%]");
  // %n comes back as written instead of being carried out.
  EXPECT_EQ(formatMessage("%n", 3), "%n");
  // Extra arguments (an English text that leaves trailing ones out) are
  // ignored.
  EXPECT_EQ(formatMessage("Pos %d", 1, 2, "x"), "Pos 1");
}

TEST(FormatMessage, MissingFormatShowsTheErrorString) {
  const int saved = currentLanguage;
  currentLanguage = 1;
  // A key absent from the table translates to the error string, which holds no conversion, so the
  // 5 is ignored.
  EXPECT_EQ(formatMessage(translateUtf8(u"no such format %d"), 5), "<ERROR STRING>");
  EXPECT_EQ(formatMessage(translateUtf8(u"ファイル %s のダウンロードに失敗しました。エラー %d"), "a.txt", 404),
            "Failed to download file a.txt. Error 404");
  // Language 0 returns the Japanese key itself, so the same arguments fill the Japanese format.
  currentLanguage = 0;
  EXPECT_EQ(formatMessage(translateUtf8(u"ファイル %s のダウンロードに失敗しました。エラー %d"), "a.txt", 404),
            "ファイル a.txt のダウンロードに失敗しました。エラー 404");
  // Restores the language so later tests start from the value they found.
  currentLanguage = saved;
}

}  // namespace
