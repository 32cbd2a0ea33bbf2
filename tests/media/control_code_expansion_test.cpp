/*
 * Tests expandControlCodes, which turns a message text's backslash and angle-bracket codes into
 * values and encoded display blocks, sets the face number from a leading "@" line, and files error
 * reports. The fixture seeds numbered, string, self and common-event self variables, plus a user
 * database text cell holding a code. It also sets the global screen width and test-play flag, and
 * restores both afterwards. Cases cover the face line and affixes, value and database codes with
 * their second pass, missing brackets and colons, clamps and their reports, values-only mode, and
 * texts of very many codes. Where a case counts reports, it clears reports() first.
 */
#include "media/control_code_expansion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/globals.h"
#include "core/processing_location.h"
#include "core/screen_geometry.h"
#include "core/embedded_blocks.h"
#include "media/media_test_bytes.h"
#include "state/state_test_support.h"

namespace {

// The location the "@" face line writes its number into, read back with readLocationInt. \sys[0]
// is expected to read it too.
constexpr int32_t kFaceNumber = 9000000;

// Shorthand for the exact bytes an expanded display code should become; blocks without a number
// use argument 0.
std::string block(EmbeddedBlockKind kind, int32_t argument = 0) { return encodeEmbeddedBlock(kind, argument); }
// What an escaped backslash becomes in expanded text. Both "\\\\" and a lone trailing backslash
// turn into it.
const std::string kMarker(kBackslashMarker);

class ControlCodeExpansionTest : public GameStateFixture {
 protected:
  // Both globals are saved here and put back in TearDown. The \m case expects 640, the width set
  // here, and \- is only reported while testPlay is nonzero.
  void SetUp() override {
    GameStateFixture::SetUp();
    savedWidth_ = screenWidth;
    savedTestPlay_ = testPlay;
    screenWidth = 640;
    testPlay = 0;
    VariableStore& s = variableStore;
    // Worked values used below: \v[1] is 5, \v[2] is 7, \v[5] is 42 and \v[7] is 3. So "\v[\v[1]]"
    // reads v[5] and gives 42.
    s.variableSets[0][1] = 5;
    s.variableSets[0][2] = 7;
    s.variableSets[0][5] = 42;
    s.variableSets[0][7] = 3;
    // Read by \v3[4] as -12.
    s.variableSets[3][4] = -12;
    // String variable 1 holds code text. Its output shows that \s values are not expanded again
    // unless a database text cell asks for a second pass.
    s.stringVariables = {"zero", "\\v[2]"};
    // \cself[12] is expected to give this number, and \cself[6] the string on the next line.
    s.commonSelfInts[2][12] = 212;
    s.commonSelfStrings[2][1] = "ce-text";
    // Map 7, event 4, slot 2.
    s.mapOverride = 7;
    // The value \self[2] gives for event 4 on map 7. With another map or no event,
    // SelfVariablesNeedAMapEvent expects 0.
    s.writeLocationInt(1000042, 5);
    userDatabase.types[0].setText(0, 0, "A\\v[2]");
  }
  // Restores the saved globals before the base fixture's own teardown runs.
  void TearDown() override {
    screenWidth = savedWidth_;
    testPlay = savedTestPlay_;
    GameStateFixture::TearDown();
  }

  // As a script of map event 4 on map 7, run by common event 2.
  static std::string expand(const std::string& text, bool valuesOnly = false) {
    // The remaining parameters keep their defaults, so there is no face-line reading and no prefix
    // or suffix.
    return expandControlCodes(text, 4, 2, 7, valuesOnly);
  }
  // Keeps just each report's first line, so a case can compare its messages in order with one
  // check.
  static std::vector<std::string> reportedLines() {
    std::vector<std::string> lines;
    for (const Report& r : reports()) lines.push_back(r.line1);
    return lines;
  }

 private:
  int32_t savedWidth_ = 0;
  uint8_t savedTestPlay_ = 0;
};

// The last argument turns face-line reading on. A leading "@" line is removed and its number
// stored at kFaceNumber.
TEST_F(ControlCodeExpansionTest, FaceNumberLine) {
  struct Case {
    std::string text, expected;
    int32_t face;  // 99: left alone
    bool reported;
  };
  // Traced: "@12" with no newline becomes empty but leaves the stored 99. "@7 is too long" stores
  // 0 and files one report, while "@7x" stores 7 silently. "x@1" does not start with "@", so
  // nothing changes.
  const Case cases[] = {
      {"@12\nHello", "Hello", 12, false},
      {"@12", "", 99, false},
      {"@7 is too long\nHi", "Hi", 0, true},
      {"@7x\nHi", "Hi", 7, false},
      {"@-3\n", "", -3, false},
      // The number is read on the "@" line only.
      {"@\n5 apples", "5 apples", 0, false},
      {"x@1\nA", "x@1\nA", 99, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    reports().clear();
    // Reset to 99 before every case, so a case that stores nothing can be told apart from one that
    // stores a number.
    variableStore.writeLocationInt(kFaceNumber, 99);
    // No map, event or common event (-1 each), not values-only, and affixes off, with only the
    // face-line flag set.
    EXPECT_EQ(expandControlCodes(c.text, -1, -1, -1, false, false, nullptr, nullptr, true), c.expected);
    EXPECT_EQ(variableStore.readLocationInt(kFaceNumber), c.face);
    // ASSERT rather than EXPECT, so reports()[0] is never read when no report was filed.
    ASSERT_EQ(reports().size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(reports()[0].line1, "＠後に数字だけでなく、文字が入っている可能性があります");
      EXPECT_EQ(reports()[0].line2, "");
      EXPECT_EQ(reports()[0].line3, "");
    }
  }
  // Without the flag the line is ordinary text.
  EXPECT_EQ(expand("@12\nHello"), "@12\nHello");
}

// With the sixth argument true, the prefix and suffix are expanded and joined around the text
// after its face line is removed.
TEST_F(ControlCodeExpansionTest, AffixesComeAfterTheFaceLineAndAreExpanded) {
  const std::string prefix = "@9\n\\v[1]:";
  const std::string suffix = "<C>";
  variableStore.writeLocationInt(kFaceNumber, 0);
  // The face number comes from the text's "@3", not the prefix's "@9". That "@9\n" stays as text,
  // and \v[1] in it becomes 5.
  EXPECT_EQ(expandControlCodes("@3\nText", -1, -1, -1, false, true, &prefix, &suffix, true),
            "@9\n5:Text" + block(kBlockAlignCenter));
  EXPECT_EQ(variableStore.readLocationInt(kFaceNumber), 3);
  // A null prefix is allowed beside a suffix.
  EXPECT_EQ(expandControlCodes("T", -1, -1, -1, false, true, nullptr, &suffix, false), "T" + block(kBlockAlignCenter));
  // With the affix flag false, both affixes are ignored even when given.
  EXPECT_EQ(expandControlCodes("T", -1, -1, -1, false, false, &prefix, &suffix, false), "T");
}

// "\s[50]" is past the string variables and gives empty text, and "\pic[3]" gives the not-found
// text. None of these cases files a report.
TEST_F(ControlCodeExpansionTest, ValueCodes) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"HP \\v[1] / \\v[5]", "HP 5 / 42"},
      {"\\v[\\v[1]]", "42"},  // the inner code is later in the list, so it goes first
      {"\\v3[4]", "-12"},
      {"\\v[ 2 ]", "7"},
      {"\\s[0]!", "zero!"},
      {"\\s[1]", "\\v[2]"},  // string variables are not expanded again
      {"\\s[50]|", "|"},
      {"\\self[2]", "5"},
      {"\\cself[12]", "212"},
      {"\\cself[6]", "ce-text"},
      {"\\pic[3]", "<<NotFound>>"},
      {"\\udb[0]", "items"},
      {"\\cdb[0:0:1]", "hero"},
      {"\\sdb[5:1:1]", "sys1"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand(c.text), c.expected) << c.text;
  EXPECT_TRUE(reports().empty());

  variableStore.writeLocationInt(kFaceNumber, 31);
  EXPECT_EQ(expand("\\sys[0]"), "31");
  // The expected text is whatever the store reads back from 9900003, so the case checks which
  // location \sysS[3] reads.
  variableStore.writeLocationString(9900000 + 3, nullptr, "sys-text");
  EXPECT_EQ(expand("[\\sysS[3]]"), "[" + variableStore.readLocationString(9900003) + "]");
}

TEST_F(ControlCodeExpansionTest, SelfVariablesNeedAMapEvent) {
  // A common event of -1 does not matter: the event and the map are enough.
  EXPECT_EQ(expandControlCodes("\\self[2]", 4, -1, 7, false), "5");
  EXPECT_EQ(expandControlCodes("\\self[2]", 4, -1, 3, false), "0");  // another map
  EXPECT_EQ(expandControlCodes("\\self[2]", -1, -1, 7, false), "0");
  // A hugely negative slot gives 0 rather than failing.
  EXPECT_EQ(expandControlCodes("\\self[-999999999]", 4, -1, 7, false), "0");
  // The one-shot map override is not left behind for the next read.
  EXPECT_EQ(variableStore.mapOverride, -1);
}

TEST_F(ControlCodeExpansionTest, DatabaseCodesAndTheSecondPass) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      // A number cell: its decimal text, and no second pass.
      {"\\udb[0:1:0]\\s[1]", "20\\v[2]"},
      // A text cell: the text, and a second pass over the whole text.
      {"\\udb[0:1:1]\\s[1]", "beta7"},
      {"\\udb[0:0:1]", "A7"},
      // Data and type names; a data name also asks for the second pass.
      {"\\udb[0:1] \\s[1]", "b 7"},
      {"\\udb[0] \\s[1]", "items \\v[2]"},
      // Colons further on in the text are taken as the code's separators.
      {"\\udb[0] costs 0:1:0] gold", "20 gold"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand(c.text), c.expected) << c.text;
  EXPECT_TRUE(reports().empty());

  // Each text lacks the "]" or the colons its database code needs. The text comes back unchanged,
  // and exactly one report with the database-bracket message is filed per text.
  for (const std::string text : {"\\udb[0] costs 0:1:0 gold", "\\sdb[1", "\\cdb[0:0"}) {
    reports().clear();
    EXPECT_EQ(expand(text), text);
    EXPECT_EQ(reportedLines(), std::vector<std::string>{"エラー：\\?dbの「]」が見つかりません"}) << text;
  }
}

// The backslash and letter still become the code's value or block, read from the number after "[".
// For example, "\f+[3" gives the step block with 3, followed by "+[3". Everything after the letter
// stays as text.
TEST_F(ControlCodeExpansionTest, MissingBracketReplacesTheBackslashAndLetterOnly) {
  struct Case {
    std::string text, expected, message;
  };
  const Case cases[] = {
      {"\\v[7", "3[7", "エラー：\\v[の「]」が見つかりません"},
      {"\\v3[4", "-123[4", "エラー：\\v?の「]」が見つかりません"},
      {"a\\s[0", "azero[0", "エラー：\\sの「]」が見つかりません"},
      {"\\c[2", block(kBlockColor, 2) + "[2", "エラー：\\cの「]」が見つかりません"},
      {"\\iS[5", block(kBlockIconSharp, 5) + "S[5", "エラー：\\iの「]」が見つかりません"},
      {"\\f+[3", block(kBlockFontSizeStep, 3) + "+[3", "エラー：\\f+[の「]」が見つかりません"},
  };
  for (const Case& c : cases) {
    reports().clear();
    // Compared as hex, so a mismatch inside a block shows its bytes.
    EXPECT_EQ(hex(expand(c.text)), hex(c.expected)) << c.text;
    ASSERT_EQ(reports().size(), 1u) << c.text;
    EXPECT_EQ(reports()[0].line1, c.message);
    // The second report line is the processing location as formatted when checked here; the third
    // stays empty.
    EXPECT_EQ(reports()[0].line2, formatProcessingLocation());
    EXPECT_EQ(reports()[0].line3, "");
  }
}

// Each code short of its "]" or of its colons once searched the whole rest
// of the text for them: texts of many such codes took minutes or more.
TEST_F(ControlCodeExpansionTest, ManyCodesShortOfTheirBracketOrColons) {
  // Builds count copies of piece in one reserved string.
  auto repeated = [](const std::string& piece, size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i) text += piece;
    return text;
  };
  constexpr size_t kCodes = 200000;
  // 200000 codes of seven bytes, each closed at once, is about 1.4 MB of input.
  EXPECT_TRUE(expand(repeated("\\udb[0]", kCodes)) == repeated("items", kCodes));
  // Only the last code, with no other code between it and the appended "[0:1:0]", takes those
  // colons and reads the number cell 20. Every earlier code still gives "items".
  EXPECT_TRUE(expand(repeated("\\udb[0]", kCodes) + "[0:1:0]") == repeated("items", kCodes - 1) + "20");
  EXPECT_TRUE(reports().empty());

  // 4 << 20 is 4194304 bytes of 'x' before "::". Each code finds colons far on but no "]" behind
  // them, so the text stays unchanged and every code files one report.
  const std::string colonsFarOn = repeated("\\udb[0]", kCodes) + std::string(size_t{4} << 20, 'x') + "::";
  EXPECT_TRUE(expand(colonsFarOn) == colonsFarOn);
  EXPECT_EQ(reports().size(), kCodes);
  reports().clear();
  // Each value joins the number of the code before it: "\\v[15[1" reads v[15].
  EXPECT_TRUE(expand(repeated("\\v[1", kCodes)) == repeated("0[1", kCodes - 1) + "5[1");
  // One report per code, the last for the final, unclosed \v[1.
  ASSERT_EQ(reports().size(), kCodes);
  EXPECT_EQ(reports().back().line1, "エラー：\\v[の「]」が見つかりません");
}

TEST_F(ControlCodeExpansionTest, DisplayCodesBecomeBlocks) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"a\\c[10]b", "a" + block(kBlockColor, 10) + "b"},
      {"<L><C><R>", block(kBlockAlignLeft) + block(kBlockAlignCenter) + block(kBlockAlignRight)},
      {"\\E\\N\\>\\<\\.\\!\\^", block(kBlockOutlineOn) + block(kBlockOutlineOff) + block(kBlockInstantOn) +
                                    block(kBlockInstantOff) + block(kBlockShortWait) + block(kBlockKeyWait) +
                                    block(kBlockAutoClose)},
      {"\\A+\\A-\\sh+\\sh-", block(kBlockAntialiasOn) + block(kBlockAntialiasOff) + block(kBlockShadowOn) +
                                  block(kBlockShadowOff)},
      // Markers: the argument and its "]" stay for the renderer.
      {"\\r[漢字,かんじ]", block(kBlockRuby) + "漢字,かんじ]"},
      {"\\img[face.png]", block(kBlockImage) + "face.png]"},
      {"\\imgS[face.png]", block(kBlockImageSharp) + "face.png]"},
      {"\\font[2]\\i[7]\\isize[50]", block(kBlockFontSlot, 2) + block(kBlockIcon, 7) + block(kBlockImageSize, 50)},
      {"\\ax[-3]\\ay[4]\\bx[5]\\mx[0]\\my[1]", block(kBlockPenX, -3) + block(kBlockPenY, 4) +
                                                   block(kBlockLineStartX, 5) + block(kBlockPenMoveX, 0) +
                                                   block(kBlockPenMoveY, 1)},
      {"\\cE[3]\\cS[4]\\wE[2]\\m[30]\\space[-5]", block(kBlockOutlineColor, 3) + block(kBlockShadowColor, 4) +
                                                      block(kBlockOutlineWidth, 2) + block(kBlockLineHeight, 30) +
                                                      block(kBlockLineSpacing, -5)},
      // Escapes and carriage returns.
      {"a\\\\b", "a" + kMarker + "b"},
      {"\\n\\q", kMarker + "n" + kMarker + "q"},
      {"end\\", "end" + kMarker},
      {"a\r\nb\r", "a\nb"},
      // "\<" lost its "<" to "<L>"; what is left of it stays a plain byte.
      {"\\<L>", "\\" + block(kBlockAlignLeft)},
      // A pen block's digit 93 is "]": the outer code's argument ends at the real one.
      {"\\v[1\\mx[64]]", "5"},
  };
  // Compared as hex because expected blocks hold control bytes.
  for (const Case& c : cases) EXPECT_EQ(hex(expand(c.text)), hex(c.expected)) << c.text;
  EXPECT_TRUE(reports().empty());
}

// Traced limits: \c caps at 9999 with a report, but a negative goes to 0 silently. \font clamps
// into 0 to 3 and reports each time. \sp turns 0 and negatives into 65535 and caps at 60000. \f
// stays within 2 to 999, \m within 1 to 640, and \- within -100 to 100.
TEST_F(ControlCodeExpansionTest, ClampsAndTheirReports) {
  struct Case {
    std::string text, expected;
    std::vector<std::string> reported;
  };
  const std::string colourKey = "エラー：\\cの[]内は9999以下までしか受け付けません";
  const std::string fontKey = "エラー：\\fontの[ ]内の値が0～3の範囲を超えています";
  const Case cases[] = {
      {"\\c[12000]", block(kBlockColor, 9999), {colourKey}},
      {"\\c[99999999999999999999]", block(kBlockColor, 9999), {colourKey}},
      {"\\c[-5]", block(kBlockColor, 0), {}},
      {"\\font[7]", block(kBlockFontSlot, 3), {fontKey}},
      {"\\font[-1]", block(kBlockFontSlot, 0), {fontKey}},
      {"\\font[-4]\\font[246]", block(kBlockFontSlot, 0) + block(kBlockFontSlot, 3), {fontKey, fontKey}},
      {"\\sp[0]\\sp[-3]\\sp[70000]\\sp[5]", block(kBlockSpeed, 65535) + block(kBlockSpeed, 65535) +
                                                block(kBlockSpeed, 60000) + block(kBlockSpeed, 5), {}},
      {"\\f[1]\\f[5000]", block(kBlockFontSize, 2) + block(kBlockFontSize, 999), {}},
      {"\\m[0]\\m[99999]", block(kBlockLineHeight, 1) + block(kBlockLineHeight, 640), {}},
      {"\\-[150]\\-[-101]", block(kBlockLetterSpacing, 100) + block(kBlockLetterSpacing, -100), {}},
      {"\\space[2000]\\i[-1]\\iS[10000]", block(kBlockLineSpacing, 1000) + block(kBlockIcon, 0) +
                                              block(kBlockIconSharp, 9999), {}},
      {"\\mx[-9000]\\f+[9000]\\cE[-7]\\wE[9]\\wE[0]", block(kBlockPenMoveX, -5000) + block(kBlockFontSizeStep, 5000) +
                                                        block(kBlockOutlineColor, -1) + block(kBlockOutlineWidth, 5) +
                                                        block(kBlockOutlineWidth, 1), {}},
  };
  for (const Case& c : cases) {
    reports().clear();
    EXPECT_EQ(hex(expand(c.text)), hex(c.expected)) << c.text;
    EXPECT_EQ(reportedLines(), c.reported) << c.text;
  }

  // A \c report's second line names the requested 12000, and its third line holds the processing
  // location.
  reports().clear();
  expand("\\c[12000]");
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].line2, "指定色 > 12000");
  EXPECT_EQ(reports()[0].line3, formatProcessingLocation());
  reports().clear();
  // A \font report leaves its second and third lines empty.
  expand("\\font[9]");
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].line2, "");
  EXPECT_EQ(reports()[0].line3, "");
}

TEST_F(ControlCodeExpansionTest, LetterSpacingIsReportedInTestPlayOnly) {
  // Restored by TearDown. \-[150] is clamped and reported, while \-[100] is in range and files
  // nothing.
  testPlay = 1;
  EXPECT_EQ(hex(expand("\\-[150]\\-[100]")), hex(block(kBlockLetterSpacing, 100) + block(kBlockLetterSpacing, 100)));
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].line1, "エラー：\\-の数値が-100～100の範囲を超えています");
  // The second line carries the value given, before clamping.
  EXPECT_EQ(reports()[0].line2, "150");
  EXPECT_EQ(reports()[0].line3, formatProcessingLocation());
}

// Only value codes are replaced. Display codes, escapes, "\r\n", "<C>" and \pic stay byte for
// byte.
TEST_F(ControlCodeExpansionTest, ValuesOnlyKeepsEveryOtherByte) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"\\v[1]\\c[2]a\\\\b", "5\\c[2]a\\\\b"},
      {"\\\\v[1]", "\\\\v[1]"},
      {"<C>\\pic[1]\\E\r\n\\n\\", "<C>\\pic[1]\\E\r\n\\n\\"},
      {"sound\\v3[4].ogg", "sound-12.ogg"},
      {"\\udb[0:1:1]/\\s[1]", "beta/7"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand(c.text, true), c.expected) << c.text;
  EXPECT_TRUE(reports().empty());
}

}  // namespace
