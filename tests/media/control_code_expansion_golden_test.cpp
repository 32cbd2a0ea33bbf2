// Control-code expansion over random texts of codes, blocks and stray
// bytes, against a fingerprint of what the expansion gave when it replaced
// each code in place (the plain way, which moved the whole tail at every
// code). A faster expansion must give the same texts and the same reports,
// in the same order.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>

#include "core/embedded_blocks.h"
#include "core/error_report.h"
#include "core/globals.h"
#include "core/long_work.h"
#include "core/screen_geometry.h"
#include "core/text_helpers.h"
#include "media/control_code_expansion.h"
#include "platform/attention.h"
#include "page_faults.h"
#include "state/state_test_support.h"

namespace {

const std::string kGoldenPieces[] = {
    "\\", "\\\\", "[", "]", ":", "<", ">", "L", "C", "R", "v", "v1[", "v3[", "c", "cself[", "s", "s[", "self[",
    "sys[", "sysS[", "udb[", "cdb[", "sdb[", "pic[", "f", "font[", "sp[", "space[", "mx[", "img[", "r[", "i[", "E",
    "N", "sh+", "A-", "-[", "c[", "f[", "m[", "0", "1", "2", "12", "-", "99999", "@", "\r", "\n", " ", "あ", "\xE3",
    "\x81", "\xFF", "\x01", "\x01\x02\x01", "\x01\x05", "\x01\x06\x02", "\x01\x00", "\x02", "\x03",
};

uint64_t fingerprint(uint64_t hash, const std::string& bytes) {
  for (const char ch : bytes) hash = (hash ^ static_cast<uint8_t>(ch)) * 1099511628211u;
  return (hash ^ 0xFFu) * 1099511628211u;  // a separator, so pieces cannot shift between texts
}

class ControlCodeExpansionGoldenTest : public GameStateFixture {
 protected:
  void SetUp() override {
    GameStateFixture::SetUp();
    savedWidth_ = screenWidth;
    savedTestPlay_ = testPlay;
    screenWidth = 640;
    testPlay = 1;
    VariableStore& s = variableStore;
    s.variableSets[0][1] = 2;
    s.variableSets[0][2] = -7;
    s.variableSets[3][1] = 12;
    s.stringVariables = {"\\v[1]]", "[:\\c[", "\\udb[0:0:1]", "a\\\\b\x01\x02\x01"};
    userDatabase.types[0].setText(0, 0, "\\s[1]\\udb[0:1:1]");
  }
  void TearDown() override {
    screenWidth = savedWidth_;
    testPlay = savedTestPlay_;
    GameStateFixture::TearDown();
  }

 private:
  int32_t savedWidth_ = 0;
  uint8_t savedTestPlay_ = 0;
};

TEST_F(ControlCodeExpansionGoldenTest, RandomTextsExpandAsTheyAlwaysHave) {
  std::mt19937 random(76122);
  std::uniform_int_distribution<size_t> piece(0, std::size(kGoldenPieces) - 1);
  uint64_t hash = 14695981039346656037u;
  for (int round = 0; round < 6000; ++round) {
    std::string text;
    for (int n = static_cast<int>(random() % 30); n > 0; --n) {
      text += random() % 5 == 0 ? std::string(1, static_cast<char>(random() % 256)) : kGoldenPieces[piece(random)];
    }
    const std::string prefix = round % 3 == 0 ? kGoldenPieces[piece(random)] : std::string();
    hash = fingerprint(hash, expandControlCodes(text, 1, 2, 3, false, true, &prefix, nullptr, round % 2 == 0));
    hash = fingerprint(hash, expandControlCodes(text, -1, -1, -1, true));
    // The other lines name where the script runs, which is not what this test is about.
    for (const Report& report : reports()) hash = fingerprint(hash, report.line1);
    reports().clear();
  }
  EXPECT_EQ(hash, 10501990062380395181u);
}

}  // namespace

namespace {

constexpr size_t kMiB = size_t{1} << 20;

std::string repeated(const std::string& piece, size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

class ExpansionBoundsTest : public GameStateFixture {
 protected:
  static bool closeAsked() {
    ++looks;
    return true;
  }
  void TearDown() override {
    kitClearAttention();
    if (replaced_) setLongWorkStopCheck(before_);
    GameStateFixture::TearDown();
  }
  void askCloseOnLook() {
    looks = 0;
    before_ = setLongWorkStopCheck(closeAsked);
    replaced_ = true;
    kitRaiseAttention();
  }
  static inline int looks = 0;

 private:
  LongWorkStopCheck before_ = nullptr;
  bool replaced_ = false;
};

// Many codes that each insert a long text stop as the text passes the
// longest a command makes, not gigabytes later.
TEST_F(ExpansionBoundsTest, ATextGrowingPastTheLimitStopsTheExpansion) {
  ASSERT_EQ(kMaxTextBytes, 64 * kMiB);
  variableStore.stringVariables = {"", std::string(kMiB, 'x')};
  struct Case {
    const char* name;
    std::string text;
    bool valuesOnly;
  };
  const Case cases[] = {
      {"65 codes of 1 MiB", repeated("\\s[1]", 65), false},
      {"2048 codes of 1 MiB", repeated("\\s[1]", 2048), false},
      {"values only", "<" + repeated("\\s[1]", 64) + ">", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(expandControlCodes(c.text, -1, -1, -1, c.valuesOnly), ExpandedTextTooLong);
  }
  // Exactly the limit is still a text a command makes.
  variableStore.stringVariables[1] = std::string(kMaxTextBytes - 2, 'y');
  const std::string longest = expandControlCodes("<\\s[1]>", -1, -1, -1, true);
  EXPECT_EQ(longest.size(), kMaxTextBytes);
  EXPECT_EQ(longest.substr(0, 2), "<y");
  EXPECT_EQ(longest.substr(longest.size() - 2), "y>");
}

TEST_F(ExpansionBoundsTest, AClosePendingStopsTheExpansionBetweenCodes) {
  const std::string escapes = repeated("\\\\", kMiB);
  askCloseOnLook();
  EXPECT_THROW(expandControlCodes(escapes, -1, -1, -1, false), ExpansionStoppedForClose);
  EXPECT_EQ(looks, 1);
  // Without the flag the check is not asked, and the expansion runs through.
  kitClearAttention();
  looks = 0;
  EXPECT_EQ(expandControlCodes(escapes, -1, -1, -1, false), repeated("\x01\x02\x01", kMiB));
  EXPECT_EQ(looks, 0);
}

// A long text is expanded a piece of its codes at a time; pieces end at a
// count of codes or of bytes, and a code reads its argument over the codes
// of later pieces as over its own.
TEST_F(ExpansionBoundsTest, ALongTextExpandsAcrossItsPiecesAsOneWalkWould) {
  variableStore.variableSets[0][0] = 5;
  variableStore.variableSets[0][1] = 7;
  const std::string marker(kBackslashMarker);
  struct Case {
    const char* name;
    std::string text;
    std::string expanded;
  };
  const Case cases[] = {
      {"an escape across the first MiB", std::string(kMiB - 1, 'x') + "\\\\\\v[1]",
       std::string(kMiB - 1, 'x') + marker + "7"},
      {"codes of many pieces", repeated("\\v[1]-", 40000), repeated("7-", 40000)},
      {"an argument over later pieces", "a\\v[" + repeated("\\\\", 40000) + "]b", "a5b"},
      {"no code in any piece", std::string(2 * kMiB, '<'), std::string(2 * kMiB, '<')},
      {"codes in the first piece only", "\\v[1]" + std::string(2 * kMiB, '<'), "7" + std::string(2 * kMiB, '<')},
      {"codes in the middle piece only", std::string(kMiB, '<') + "\\v[1]" + std::string(kMiB, '<'),
       std::string(kMiB, '<') + "7" + std::string(kMiB, '<')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(expandControlCodes(c.text, -1, -1, -1, false) == c.expanded);
  }
  EXPECT_TRUE(reports().empty());
}

// The walk that finds the codes looks for a close too: a long text holding
// nothing the pass expands (display codes for the values-only pass, "<"
// that starts no code) is never a code's turn, and a text of millions of
// codes is walked before the first of them is.
TEST_F(ExpansionBoundsTest, AClosePendingStopsTheWalkThatFindsTheCodes) {
  struct Case {
    const char* name;
    std::string text;
    bool valuesOnly;
  };
  const Case cases[] = {
      {"display codes, values only", repeated("<C>", 3 * kMiB), true},
      {"no codes at all", repeated("<X>", 3 * kMiB), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    askCloseOnLook();
    EXPECT_THROW(expandControlCodes(c.text, -1, -1, -1, c.valuesOnly), ExpansionStoppedForClose);
    EXPECT_EQ(looks, 1);
  }
}

// The codes are listed a piece at a time: what the expansion takes beside
// its text stays a small part of it, however many codes the text holds (a
// table of them all would take 12 bytes a code, more than twice the text of
// "\s[0]" codes).
TEST_F(ExpansionBoundsTest, TheCodesOfALongTextAreListedAPieceAtATime) {
  if (!kPageFaultsCountable) GTEST_SKIP() << "the sanitizer's shadow pages fault too";
  constexpr size_t kCodes = size_t{1} << 20;
  variableStore.stringVariables = {""};
  std::string text = repeated("\\s[0]", kCodes);
  const size_t textBytes = text.size();
  const long faults = pageFaultsInChild([&] { expandControlCodes(std::move(text), -1, -1, -1, true); });
  ASSERT_GT(faults, 0);
  const auto pageBytes = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  EXPECT_LT(static_cast<size_t>(faults) * pageBytes, textBytes / 4) << faults << " pages";
}

}  // namespace
