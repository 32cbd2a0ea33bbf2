// The searches and edits of processed texts in linear time must give what
// the plain ways of writing them give, byte for byte: those are kept here
// as the reference (each removal searching again from the start, each
// replacement moving the tail, the search comparing at every position).

#include "core/block_text_edits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/long_work.h"
#include "core/text_helpers.h"
#include "platform/attention.h"

namespace {

using namespace std::string_literals;

// Gives the bytes a block starting at `at` covers: the byte after the 0x01, read unsigned, plus
// one, cut at the text's end. "\x01\x06..." spans 7; a length byte of 0, or a 0x01 as the last
// byte, spans 1.
size_t referenceBlockSpan(const std::string& text, size_t at) {
  const size_t length = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
  return std::min(length + 1, text.size() - at);
}

// Empty needles, needles longer than the text and starts at or past the end find nothing; a
// negative start counts as 0.
int referenceFind(const std::string& text, const std::string& needle, int start) {
  if (needle.empty()) return -1;
  const size_t from = start < 0 ? 0 : static_cast<size_t>(start);
  if (from >= text.size() || needle.size() > text.size()) return -1;
  // Needles of four bytes or more are searched plainly and can match bytes inside blocks.
  if (needle.size() > 3) {
    const size_t found = text.find(needle, from);
    return found == std::string::npos ? -1 : static_cast<int>(found);
  }
  // A needle that itself begins with 0x01 must be able to match a block's start, so blocks are
  // skipped only for other short needles.
  const bool skipBlocks = needle.front() != '\x01';
  const size_t last = text.size() - needle.size();
  size_t position = from;
  while (position <= last) {
    // Landing on 0x01 jumps the whole block, so a short needle never matches its length byte or
    // value bytes.
    if (skipBlocks && text[position] == '\x01') {
      position += referenceBlockSpan(text, position);
      continue;
    }
    if (text.compare(position, needle.size(), needle) == 0) return static_cast<int>(position);
    ++position;
  }
  return -1;
}

// Each pass searches again from 0, so bytes that close up after a removal can match again. "aabb"
// minus "ab" leaves "ab", then "".
std::string referenceDelete(std::string text, const std::string& needle) {
  for (int at; (at = referenceFind(text, needle, 0)) >= 0;) text.erase(static_cast<size_t>(at), needle.size());
  return text;
}

std::string referenceReplace(std::string text, const std::string& needle, const std::string& replacement,
                             size_t limit) {
  // The search resumes behind the inserted text, so a replacement holding the needle is not
  // matched again. "aa" with "a" → "aa" gives "aaaa".
  for (int at = 0; (at = referenceFind(text, needle, at)) >= 0;) {
    // The size is checked before each replacement. The result can therefore pass `limit` by one
    // replacement's growth, and a text already over it is left as it is.
    if (text.size() > limit) break;
    text.replace(static_cast<size_t>(at), needle.size(), replacement);
    at += static_cast<int>(replacement.size());
  }
  return text;
}

// Each three-byte 0x01 0x02 0x01 marker becomes a backslash. Doubled backslashes are then merged
// until none are left, so any run of them, however long, ends as one.
std::string referencePath(std::string text) {
  const std::string marker("\x01\x02\x01", 3);
  for (size_t at; (at = text.find(marker)) != std::string::npos;) text.replace(at, marker.size(), "\\");
  for (size_t at; (at = text.find("\\\\")) != std::string::npos;) text.replace(at, 2, "\\");
  return text;
}

// The call reports success only when the work was not stopped; these tests set no stop check, so
// it must succeed.
std::string deleted(std::string text, const std::string& needle) {
  EXPECT_TRUE(deleteEverySkippingBlocks(text, needle));
  return text;
}

std::string replaced(std::string text, const std::string& needle, const std::string& replacement,
                     size_t limit = kMaxTextBytes) {
  EXPECT_TRUE(replaceEverySkippingBlocks(text, needle, replacement, limit));
  return text;
}

// The colour block's value bytes are all below 0x20. The second block's value byte is the letter
// "x", which a short needle must not match.
TEST(BlockTextEdits, AgreeWithTheReferenceOnATable) {
  const std::string colour = "\x01\x06\x02\x0e\x0e\x10\x01"s;  // a colour block holding no letter
  const std::string holdsX = "\x01\x03\x22x"s;                // a block whose value byte is "x"
  struct Case {
    const char* name;
    std::string text, needle, replacement;
  };
  const Case cases[] = {
      {"restart after each removal", "aabb", "ab", "ba"},
      {"a join re-forms the match", "aaabbbcc", "ab", ""},
      {"nested joins of a long needle", "abcdabcdefghefgh", "abcdefgh", "x"},
      {"long needle joins", "aaaaXbbbbXbbbb", "aaXb", ""},
      {"overlapping matches", "aaaaa", "aa", "a"},
      {"replacement holds the needle", "aa", "a", "aa"},
      {"empty needle", "abc", "", "x"},
      {"empty text", "", "a", "b"},
      {"needle longer than the text", "ab", "abc", "x"},
      {"blocks are skipped by short needles", "x" + holdsX + "x" + colour + "x", "x", "y"},
      {"a long needle sees into blocks", "ab" + holdsX + "cd", "\x22xcd"s, "-"},
      {"a needle from 0x01 is searched plainly", "a" + colour + colour, "\x01\x06"s, "#"},
      {"a needle reaching into a block", "x" + colour + "x\x01\x03", "x\x01"s, ""},
      {"a stray 0x01 at the end", "ab\x01"s, "b", "c"},
      {"a block length of 0 steps one byte", "\x01\x00\x00\x02z"s, "\x00"s, ""},
      {"a removal changes a block's length byte", "\x01\x00\x00\x00\x02zz"s, "\x00"s, "q"},
      {"a block length past the end", "a\x01\xff" "abc"s, "b", "B"},
      {"multi-byte characters", "あいあいう", "い", "ii"},
      {"part of a multi-byte character", "あいあいう", "\x81"s, ""},
      {"a three-byte needle", "ああいあいいう", "あい", "い"},
      {"carriage returns and line feeds", "a\r\n\r\nb\r\n", "\r\n", "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(deleted(c.text, c.needle), referenceDelete(c.text, c.needle));
    EXPECT_EQ(replaced(c.text, c.needle, c.replacement), referenceReplace(c.text, c.needle, c.replacement, kMaxTextBytes));
    // Starts from -1 to one past the end cover the clamped negative start and both out-of-range
    // ends.
    for (int start = -1; start <= static_cast<int>(c.text.size()) + 1; ++start)
      EXPECT_EQ(findSkippingBlocks(c.text, c.needle, start), referenceFind(c.text, c.needle, start)) << start;
  }
  // These fixed answers pin the reference itself, so both sides cannot agree on a wrong result.
  EXPECT_EQ(deleted("aabb", "ab"), "");
  EXPECT_EQ(replaced("aa", "a", "aa"), "aaaa");
}

// Small alphabets make matches, joins and blocks of every shape common.
TEST(BlockTextEdits, AgreeWithTheReferenceOnRandomTexts) {
  // A fixed seed makes every round, and any failure, repeat the same way.
  std::mt19937 random(20261216);
  // Alphabets holding 0x01 and small bytes give blocks of every length, including lengths of 0,
  // lengths that run past the end and stray 0x01 bytes.
  const std::vector<std::string> alphabets = {"ab", "ab\x01", "a\x01\x02\x03\x00\\"s, "ab\x01\x04\x06"s};
  auto make = [&](const std::string& alphabet, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string& alphabet = alphabets[static_cast<size_t>(round) % alphabets.size()];
    const std::string text = make(alphabet, random() % 48);
    const std::string needle = make(alphabet, random() % 7);
    const std::string replacement = make(alphabet, random() % 4);
    // One round in four draws a limit below 40, so the growth limit is often reached part way
    // through.
    const size_t limit = random() % 4 == 0 ? random() % 40 : kMaxTextBytes;
    SCOPED_TRACE(::testing::PrintToString(text) + " / " + ::testing::PrintToString(needle));
    ASSERT_EQ(deleted(text, needle), referenceDelete(text, needle));
    ASSERT_EQ(replaced(text, needle, replacement, limit), referenceReplace(text, needle, replacement, limit));
    // The start is drawn from -1 to the text's size.
    const int start = static_cast<int>(random() % (text.size() + 2)) - 1;
    ASSERT_EQ(findSkippingBlocks(text, needle, start), referenceFind(text, needle, start));
    ASSERT_EQ(pathFromScriptText(text), referencePath(text));
  }
}

// Each of these took the reference minutes or more; they still give the
// reference's answers.
TEST(BlockTextEdits, LongTextsOfManyMatches) {
  const std::string megabyte(size_t{1} << 20, 'x');
  EXPECT_EQ(deleted(megabyte, "x"), "");
  // Each removal of "ab" joins the next pair, so the whole two-megabyte text vanishes.
  EXPECT_EQ(deleted(std::string(size_t{1} << 20, 'a') + std::string(size_t{1} << 20, 'b'), "ab"), "");
  EXPECT_EQ(deleted(megabyte + "y", "xxxx"), "y");
  EXPECT_EQ(replaced(megabyte, "x", ""), "");
  // 2^20 x's paired into "xx" give 2^19 y's.
  EXPECT_EQ(replaced(megabyte, "xx", "y"), std::string(size_t{1} << 19, 'y'));

  // Almost every position of the haystack matches the needle's leading a's before failing at the
  // "b", so a search that compares at every position is very slow here.
  const std::string longNeedle = std::string(size_t{256} << 10, 'a') + "b";
  const std::string haystack(size_t{8} << 20, 'a');
  EXPECT_EQ(findSkippingBlocks(haystack, longNeedle, 0), -1);
  // With a "b" appended, the only match ends at the last byte, at haystack.size() + 1 -
  // longNeedle.size().
  EXPECT_EQ(findSkippingBlocks(haystack + "b", longNeedle, 0), static_cast<int>(haystack.size() + 1 - longNeedle.size()));
  EXPECT_EQ(deleted(haystack + "b", longNeedle), std::string(haystack.size() + 1 - longNeedle.size(), 'a'));

  const std::string backslashes(size_t{1} << 20, '\\');
  EXPECT_EQ(pathFromScriptText(backslashes), "\\");
}

// Swaps in a stop check that counts each call and always asks to stop, and puts the earlier check
// back afterwards so other tests are unaffected.
class BlockTextEditsStop : public ::testing::Test {
 protected:
  static bool closeAsked() {
    ++looks;
    return true;
  }
  void SetUp() override {
    looks = 0;
    before_ = setLongWorkStopCheck(closeAsked);
  }
  void TearDown() override {
    kitClearAttention();
    setLongWorkStopCheck(before_);
  }
  static inline int looks = 0;

 private:
  LongWorkStopCheck before_ = nullptr;
};

TEST_F(BlockTextEditsStop, AClosePendingStopsTheWorkAtItsFirstLook) {
  const std::string big(size_t{8} << 20, 'x');
  struct Case {
    const char* name;
    std::string needle;
  };
  for (const Case& c : {Case{"a short needle", "x"}, Case{"a long needle", "xxxxx"}}) {
    SCOPED_TRACE(c.name);
    // The check is consulted only while attention is raised, and the first call already stops the
    // work, so `looks` must end at 1.
    kitRaiseAttention();
    looks = 0;
    std::string text = big;
    EXPECT_FALSE(deleteEverySkippingBlocks(text, c.needle));
    EXPECT_EQ(looks, 1);
    looks = 0;
    text = big;
    EXPECT_FALSE(replaceEverySkippingBlocks(text, c.needle, "", kMaxTextBytes));
    EXPECT_EQ(looks, 1);
    // A replacement that was stopped must leave the text as it was; for deletions only the failure
    // and the single look are checked.
    EXPECT_EQ(text, big);  // a stopped replacement leaves the text alone
  }
  // Without the flag the check is never asked.
  kitClearAttention();
  // With the flag cleared, the same eight-megabyte deletion runs to the end without consulting the
  // check.
  looks = 0;
  std::string text = big;
  EXPECT_TRUE(deleteEverySkippingBlocks(text, "x"));
  EXPECT_EQ(text, "");
  EXPECT_EQ(looks, 0);
}

}  // namespace
