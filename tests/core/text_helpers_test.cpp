/*
 * Tests the text helpers: replaceAll substitution, intToText's per-thread ring of result buffers,
 * Base64 and URL encoding, and the walkers over 0x01-led blocks (findSkippingBlocks, toPlainText
 * and pathFromScriptText). Most tests are tables run under SCOPED_TRACE, so a failure names its
 * row. A seeded random test then feeds block-heavy bytes to the walkers, to show they stay inside
 * the text.
 */
#include "core/text_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(TextHelpersReplaceAll, Table) {
  struct Case {
    std::string text, search, replacement, expected;
  };
  const Case cases[] = {
      {"aaa", "a", "aa", "aaaaaa"},  // replacements are never searched again
      {"a.b.c", ".", "", "abc"},
      {"/game/Save/x", "/game/", "", "Save/x"},
      {"abc", "x", "y", "abc"},
      {"abab", "ab", "ba", "baba"},
      {"", "a", "b", ""},
      {"abc", "", "x", "abc"},       // an empty search changes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.search);
    EXPECT_EQ(replaceAll(c.text, c.search, c.replacement), c.expected);
  }
}

TEST(TextHelpersIntToText, ValuesAndRing) {
  EXPECT_STREQ(intToText(-5), "-5");
  EXPECT_STREQ(intToText(0), "0");
  EXPECT_STREQ(intToText(INT_MAX), "2147483647");
  EXPECT_STREQ(intToText(INT_MIN), "-2147483648");

  // The first pointer still reads "1" after the calls for 2 to 10, so there are at least ten
  // buffers. The eleventh call returning that same pointer, now holding "11", shows there are
  // exactly ten, reused in turn.
  const char* first = intToText(1);
  std::vector<const char*> later;
  for (int i = 2; i <= 10; ++i) later.push_back(intToText(i));
  EXPECT_STREQ(first, "1");
  for (int i = 2; i <= 10; ++i) EXPECT_STREQ(later[static_cast<size_t>(i - 2)], std::to_string(i).c_str());
  EXPECT_EQ(intToText(11), first);  // the eleventh call reuses the first buffer
  EXPECT_STREQ(first, "11");
}

TEST(TextHelpersIntToText, ThreadsHaveTheirOwnBuffers) {
  // The worker's 100 calls would wrap a shared ten-slot ring many times. "42" surviving them shows
  // that each thread gets its own ring.
  const char* mine = intToText(42);
  std::thread worker([] {
    for (int i = 0; i < 100; ++i) intToText(i);
  });
  worker.join();
  EXPECT_STREQ(mine, "42");
}

TEST(TextHelpersBase64, Rfc4648Vectors) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\0\xFF\xFE", 3), "AP/+"},
  };
  for (const auto& [bytes, encoded] : vectors) {
    EXPECT_EQ(encodeBase64(bytes.data(), bytes.size()), encoded) << bytes;
  }
  // A null pointer gives an empty string even with a nonzero size.
  EXPECT_EQ(encodeBase64(nullptr, 5), "");
}

TEST(TextHelpersBase64, LongInputHasNoLineBreaks) {
  const std::string bytes(1000, 'x');
  const std::string encoded = encodeBase64(bytes.data(), bytes.size());
  // 1000 bytes make 334 groups of three, the last one padded. At 4 characters per group that is
  // 1336, so no line breaks were added.
  EXPECT_EQ(encoded.size(), 1336u);
  EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
}

TEST(TextHelpersEncodeUrl, Table) {
  const std::pair<std::string, std::string> cases[] = {
      {" ", "+"},
      {"/", "%2F"},
      {"\xC3\xA9", "%C3%A9"},
      {"a=b", "a=b"},
      {"c&d", "c&d"},
      {"AZaz09*-._", "AZaz09*-._"},
      {"?#%+~", "%3F%23%25%2B%7E"},
      {std::string("\0\x7F", 2), "%00%7F"},
  };
  // Each row is encoded on its own. The table shows '=' and '&' passing through unchanged, space
  // becoming '+', and other bytes becoming %XX in upper-case hex.
  for (const auto& [text, expected] : cases) EXPECT_EQ(encodeUrl(text), expected) << text;
}

TEST(TextHelpersFindSkippingBlocks, Table) {
  // A colour block 0x01 0x03 0x05 'x' whose argument byte is the needle.
  const std::string block = "\x01\x03\x05x";
  struct Case {
    const char* name;
    std::string text, needle;
    int start, expected;
  };
  // In "after a block", the text is a(0) b(1), then the block at 2 to 5, then c(6) x(7). The 'x'
  // at 5 is the block's argument and is skipped, so the match is 7.
  const Case cases[] = {
      {"only inside a block", "ab" + block + "cd", "x", 0, -1},
      {"after a block", "ab" + block + "cx", "x", 0, 7},
      {"before a block", "x" + block, "x", 0, 0},
      {"from a start position", "xax", "x", 1, 2},
      {"two bytes", "ab" + block + "xy", "xy", 0, 6},
      {"long needle ignores blocks", "ab" + block + "yz", "\x03\x05xy", 0, 3},
      {"needle starting with 0x01 sees blocks", "ab" + block, "\x01\x03", 0, 2},
      {"empty needle", "abc", "", 0, -1},
      {"needle longer than text", "ab", "abc", 0, -1},
      {"start past the end", "abc", "c", 5, -1},
      {"negative start counts as 0", "abc", "a", -3, 0},
      {"block length past the end", "a\x01\x7F", "a", 1, -1},
      {"line feed after a block", "ab" + block + "\ncd", "\n", 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findSkippingBlocks(c.text, c.needle, c.start), c.expected);
  }
}

TEST(TextHelpersToPlainText, Table) {
  struct Case {
    const char* name;
    std::string text, expected;
  };
  const Case cases[] = {
      {"escaped backslash", "a\x01\x02\x01" "b", "a\\b"},
      {"ruby keeps its base", "x\x01\x02\x09" "base,extra]rest", "xbaserest"},
      {"ruby without comma", "\x01\x02\x09" "base", "base"},
      {"ruby without closing bracket", "\x01\x02\x09" "base,extra", "base"},
      {"kind 23 drops up to ]", "\x01\x02\x17" "x]y", "y"},
      {"kind 34 drops up to ]", "a\x01\x02\x22" "x]y", "ay"},
      {"kind 23 without ]", "a\x01\x02\x17" "xy", "a"},
      {"other kinds are dropped", "a\x01\x04\x05\x10\x20" "b", "ab"},
      {"block cut short by the end", "a\x01\x09\x05", "a"},
      {"kind byte missing", "a\x01\x02", "a"},
      {"length byte missing", "a\x01", "a"},
      {"plain text", "plain", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toPlainText(c.text), c.expected);
  }
}

// Random texts full of block starts: the walks stay inside the text, and a
// position found is a real match.
TEST(TextHelpersBlocks, ArbitraryBytesAreWalkedSafely) {
  // A linear congruential generator with a fixed seed gives every run the same texts. Values of r
  // below 3 give bytes 0, 1 and 2, 0x01 being a block start. Higher values pick from "a,]\\x"; for
  // example, r = 5 gives index 2, which is ']'.
  uint32_t state = 99;
  auto nextByte = [&state] {
    state = state * 1103515245u + 12345u;
    const uint32_t r = (state >> 16) % 8;
    return r < 3 ? static_cast<char>(r) : static_cast<char>("a,]\\x"[r - 3]);
  };
  for (int round = 0; round < 500; ++round) {
    std::string text;
    // Text lengths cycle from 1 to 17, so blocks often run into the end of the text.
    for (int i = 0; i < 1 + round % 17; ++i) text.push_back(nextByte());
    const std::string plain = toPlainText(text);
    EXPECT_LE(plain.size(), text.size());
    for (const std::string needle : {"a", "a,", "]x", "a,]x", "\\"}) {
      // Start positions cycle from 0 to 2. Some of them lie past the end of one- or two-byte
      // texts, which must give -1.
      const int found = findSkippingBlocks(text, needle, round % 3);
      if (found >= 0) {
        // A reported position must hold the whole needle, with the needle's length still inside
        // the text.
        EXPECT_EQ(text.compare(static_cast<size_t>(found), needle.size(), needle), 0);
      }
    }
  }
}

TEST(PathFromScriptText, BackslashBlocksAndDoubledBackslashesBecomeOne) {
  // These three bytes are the block that toPlainText turns into a single backslash ("escaped
  // backslash" above). Here, it is folded with real backslashes until no pair is left.
  const std::string block("\x01\x02\x01", 3);
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"Save/SaveData", "Save/SaveData"},
      {"Save" + block + "File.sav", "Save\\File.sav"},
      {"Save\\\\File.sav", "Save\\File.sav"},
      // Repeated until none is left: four become one, and a block next to a
      // backslash makes a pair that is folded too.
      {"a\\\\\\\\b", "a\\b"},
      {"a" + block + "\\b", "a\\b"},
      {block + block, "\\"},
      // Other blocks are left alone.
      {std::string("x\x01\x03\x05\x07y"), std::string("x\x01\x03\x05\x07y")},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pathFromScriptText(c.text), c.expected) << c.text;
}

}  // namespace
