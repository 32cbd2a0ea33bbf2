/*
 * Checks the character byte counter across several code pages against a table of expected counts,
 * and checks that the UTF-8 decoder replaces broken bytes with kBadChar.
 */
#include "platform/text_chars.h"

#include <gtest/gtest.h>

TEST(TextChars, ByteCountPerCodePage) {
  struct Case {
    int codePage;
    std::string_view text;
    int bytes;
  };
  // Each row gives a code page, a text and the expected byte count. A count of -1 means the text
  // is refused.
  const Case cases[] = {
      {65001, "A", 1},          {65001, "\xC3\xA9", 2},   {65001, "あ", 3},
      {65001, "\xF0\x9F\x98\x80", 4}, {65001, "", 0},    {65001, "\x80", -1},
      {65001, "\xFF", -1},      {65001, "\xE3\x81", 2},   // cut: never past the text
      {932, "\x82\xA0", 2},     {932, "\xB1", 1},         {932, "A", 1},
      {936, "\xC4\xE3", 2},     {1252, "\xE9", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kitGetCharByteCount(c.codePage, c.text), c.bytes) << c.codePage << " " << c.text.size();
}

TEST(TextChars, DecodingSkipsBrokenBytesOneAtATime) {
  const std::string_view text = "a\xE3\x81" "b\xC0\xAFあ";
  std::u32string got;
  size_t pos = 0;
  while (pos < text.size()) got += kitDecodeUtf8(text, pos);
  EXPECT_EQ(got, (std::u32string{U'a', kBadChar, kBadChar, U'b', kBadChar, kBadChar, U'あ'}));
}
