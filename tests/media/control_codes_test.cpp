/*
 * Tests the control-code tokenizer and its helpers. tokenizeControlCodes lists each code as a byte
 * offset and a kind number. listControlCodes does the same walk in bounded pieces into a fixed
 * table. utf8SequenceLength measures a character, and leadingNumberAt reads a saturating number.
 * Each expected list gives offsets and kinds in the order found. Cases cover escapes, the order
 * codes sharing a letter are tried, values-only filtering, stepping over blocks and broken UTF-8,
 * pieced walks, and number limits.
 */
#include "media/control_codes.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "core/embedded_blocks.h"
#include "media/media_test_bytes.h"

namespace {

using Found = std::vector<std::pair<size_t, int32_t>>;

// Checks that the two parallel lists have the same length, then pairs them only up to the shorter
// one, so a mismatch never reads past either.
Found tokenize(const std::string& text, bool valuesOnly = false) {
  std::vector<size_t> positions;
  std::vector<ControlCodeKind> kinds;
  tokenizeControlCodes(text, positions, kinds, valuesOnly);
  EXPECT_EQ(positions.size(), kinds.size());
  Found found;
  for (size_t i = 0; i < positions.size() && i < kinds.size(); ++i) found.emplace_back(positions[i], kinds[i]);
  return found;
}

struct Case {
  std::string text;
  Found expected;
};

// A failing case shows its text in hex.
void expectTokens(const std::vector<Case>& cases, bool valuesOnly) {
  for (const Case& c : cases) EXPECT_EQ(tokenize(c.text, valuesOnly), c.expected) << hex(c.text);
}

TEST(ControlCodeTokenizer, EscapesAndTheEndOfTheText) {
  // A backslash that begins no code, as before "n", before "\r", at the end or before "Sys", is
  // listed with one shared kind. A "\v" with a digit from 1 to 9 before "[" gets its own kind, but
  // 0 gets none.
  expectTokens({
                   {"\\\\v[1]", {{0, 1}}},                // the v[1] behind "\\" is text
                   {"\\\\\\v[1]", {{0, 1}, {2, 10}}},
                   {"\\n", {{0, 2}}},                     // the n stays ordinary text
                   {"ab\\", {{2, 2}}},
                   {"\\\r", {{0, 2}, {1, 100}}},
                   {"a\r\nb", {{1, 100}}},
                   {"\\v[5]", {{0, 10}}},
                   {"ab\\v[", {}},                        // "\v[" needs a byte behind it
                   {"\\v[x", {{0, 10}}},
                   {"\\v0[3]", {}},
                   {"\\v[[3]", {}},
                   {"\\v", {}},
                   {"\\v1[3]", {{0, 11}}},
                   {"\\v9[", {{0, 19}}},
                   {"\\pic[", {}},
                   {"\\pic[2]", {{0, 150}}},
                   {"x\\E", {{1, 105}}},
                   {"\\c", {}},                           // "c" begins codes, none matches
                   {"\\cx[1]", {}},
                   {"<C>", {{0, 124}}},
                   {"<L><R>", {{0, 123}, {3, 125}}},
                   {"<C", {}},
                   {"<X>", {}},
                   // "\<" and "<L>" share the "<".
                   {"\\<L>", {{0, 113}, {1, 123}}},
               },
               false);
}

TEST(ControlCodeTokenizer, TryOrderWithinALetter) {
  // Longer names sharing a first letter are matched before shorter ones, so "\cself[" is never
  // read as "\c". "\sysS" without "[" matches nothing.
  expectTokens({
                   {"\\cself[1]\\c[1]\\cE[1]\\cS[1]\\cdb[1]", {{0, 31}, {9, 101}, {14, 141}, {20, 144}, {26, 51}}},
                   {"\\f[1]\\font[1]\\f+[1]", {{0, 103}, {5, 102}, {13, 147}}},
                   {"\\i[1]\\img[a]\\iS[1]\\imgS[a]\\isize[1]", {{0, 126}, {5, 127}, {12, 137}, {18, 142}, {26, 145}}},
                   {"\\m[1]\\mx[1]\\my[1]", {{0, 104}, {5, 130}, {11, 131}}},
                   {"\\s[1]\\sdb[1]\\self[1]\\sh+\\sh-", {{0, 20}, {5, 52}, {12, 30}, {20, 148}, {24, 149}}},
                   {"\\sp[1]\\space[1]\\sys[1]\\sysS[1]", {{0, 114}, {6, 122}, {15, 40}, {22, 41}}},
                   {"\\ax[1]\\ay[1]\\A+\\A-\\bx[1]", {{0, 135}, {6, 136}, {12, 132}, {15, 133}, {18, 146}}},
                   {"\\udb[1]\\wE[1]\\-[1]\\r[a]", {{0, 50}, {7, 143}, {13, 107}, {18, 108}}},
                   {"\\!\\.\\<\\>\\^\\E\\N", {{0, 117}, {2, 116}, {4, 113}, {6, 112}, {8, 120}, {10, 105}, {12, 106}}},
                   {"\\sysS", {}},
                   {"\\Sys[1]", {{0, 2}}},                // codes are case-sensitive
               },
               false);
}

TEST(ControlCodeTokenizer, ValuesOnlyListsValueCodesAfterTheSameWalk) {
  // The walk is unchanged; only value codes are kept, and the database codes count as value codes.
  expectTokens({
                   {"\\c[3]\\v[2]", {{5, 10}}},
                   {"<C>", {}},
                   {"\\\\v[1]\\v[2]", {{6, 10}}},         // "\\" still takes the second backslash
                   {"\\pic[1]\\s[1]\r\\n", {{7, 20}}},
                   {"\\udb[1:2]\\cdb[3]\\sdb[4]", {{0, 50}, {9, 51}, {16, 52}}},
               },
               true);
}

TEST(ControlCodeTokenizer, BlocksAndBrokenBytesAreSteppedOver) {
  // \mx[0] holds the digit 92 ("\"); a hand-made block holds "\v[1]".
  const std::string penBlock = encodeEmbeddedBlock(kBlockPenMoveX, 0);
  // The hand-made block is stepped over whole, so the "\v[1" inside it is never listed.
  const std::string lookalike = bytes({0x01, 0x06, 0x02, '\\', 'v', '[', '1'});
  expectTokens({
                   {penBlock + "v[1]\\v[2]", {{10, 10}}},
                   {lookalike + "]", {}},
                   {"ab" + bytes({0x01}), {}},
                   // Not blocks: each 0x01 is passed alone and the walk goes on.
                   {bytes({0x01, 0xFE}) + "\\v[1]", {{2, 10}}},
                   {bytes({0x01, 0x80}) + "\\v[1]", {{2, 10}}},
                   {bytes({0x01, 0x07}) + "\\v[1]ab", {{2, 10}}},
                   {bytes({0x01, 0x06, '\\', 'v', '[', '1'}), {{2, 10}}},  // would run past the end
                   // Characters: whole when well formed, byte by byte when not.
                   {"あ\\v[1]", {{3, 10}}},
                   {bytes({0xE3, '\\', 'v', '[', '1', ']'}), {{1, 10}}},
                   {bytes({0xE3, 0x81}) + "\\n", {{2, 2}}},
                   {bytes({0xF0, 0x9F, 0x98}), {}},
                   {bytes({0xE3, 0x81, 0x01, 0x02, 0x01}) + "\\E", {{5, 105}}},
               },
               false);
}

// A long text's codes are listed a piece at a time; a piece ends where its
// table is full or its bytes run out, whatever code or block the walk is
// in, and the next goes on from there as one walk would.
TEST(ControlCodeTokenizer, AWalkInPiecesListsWhatOneWalkLists) {
  // The second text ends with a backslash and a cut-off block, so pieces can stop inside a
  // character, a block or a code.
  const std::string penBlock = encodeEmbeddedBlock(kBlockPenMoveX, 0);
  const std::string texts[] = {
      "\\\\\\v[1]\\\\v[2]<C><L>\r\r\\",
      "あ\\E" + penBlock + "\\v[3]" + penBlock + bytes({0xE3, 0x81}) + "\\sdb[1:2]\\c[4]\\" + bytes({0x01, 0x06}),
  };
  for (const std::string& text : texts) {
    for (bool valuesOnly : {false, true}) {
      const Found whole = tokenize(text, valuesOnly);
      for (size_t tableSize : {1, 2, 3}) {
        for (size_t pieceBytes : {1, 2, 3, 5}) {
          Found pieced;
          std::vector<ListedControlCode> table(tableSize);
          for (size_t from = 0; from < text.size();) {
            // Each call fills at most the table, reads bytes up to the limit, and returns how many
            // entries it filled and where the next piece starts.
            const ControlCodePiece piece = listControlCodes(text, from, from + pieceBytes, table, valuesOnly);
            // Every piece must move forward, or the loop would never end.
            ASSERT_GT(piece.next, from);
            for (size_t k = 0; k < piece.count; ++k) pieced.emplace_back(table[k].at, table[k].kind);
            from = piece.next;
          }
          EXPECT_EQ(pieced, whole) << hex(text) << " table " << tableSize << " bytes " << pieceBytes;
        }
      }
    }
  }
}

TEST(ControlCodeTokenizer, Utf8SequenceLengthNeverPassesTheEnd) {
  struct LengthCase {
    std::string text;
    size_t at, length;
  };
  // Traced: 0 at or past the end. 1 for a continuation byte, a cut-off sequence, a byte that never
  // leads (0xC0, 0xFF), or a lead byte followed by a non-continuation byte. Otherwise, the full
  // length.
  const LengthCase cases[] = {
      {"a", 0, 1},
      {"あ", 0, 3},
      {"あ", 1, 1},                        // a continuation byte
      {bytes({0xE3, 0x81}), 0, 1},         // cut off
      {bytes({0xC3, 0xA9}), 0, 2},
      {bytes({0xF0, 0x9F, 0x98, 0x80}), 0, 4},
      {bytes({0xC0, 0x80}), 0, 1},         // never a lead byte
      {bytes({0xFF, 0x80}), 0, 1},
      {bytes({0xE3, 0x41, 0x81}), 0, 1},
      {"", 0, 0},
      {"a", 3, 0},
  };
  for (const LengthCase& c : cases) EXPECT_EQ(utf8SequenceLength(c.text, c.at), c.length) << hex(c.text) << " @" << c.at;
}

TEST(ControlCodeTokenizer, LeadingNumbersSaturate) {
  struct NumberCase {
    std::string text;
    size_t at;
    int32_t value;
  };
  // Spaces and tabs are skipped and one sign is taken. A sign must touch its digits, so "- 5"
  // gives 0. No digits gives 0, and values beyond the int32 range stick at INT_MAX or INT_MIN.
  const NumberCase cases[] = {
      {"12]", 0, 12},
      {" \t-7x", 0, -7},
      {"+8", 0, 8},
      {"v[", 2, 0},
      {"x5", 0, 0},
      {"- 5", 0, 0},
      {"99999999999999999999999", 0, INT_MAX},
      {"-99999999999999999999999", 0, INT_MIN},
      {"2147483648", 0, INT_MAX},
      {"-2147483648", 0, INT_MIN},
      {"ab12", 2, 12},
      {"", 0, 0},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(leadingNumberAt(c.text, c.at), c.value) << c.text;
}

}  // namespace
