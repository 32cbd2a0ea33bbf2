// Control-code expansion over random texts of codes, blocks and stray
// bytes, against a fingerprint of what the expansion gave when it replaced
// each code in place (the plain way, which moved the whole tail at every
// code). A faster expansion must give the same texts and the same reports,
// in the same order.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/screen_geometry.h"
#include "media/control_code_expansion.h"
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
    for (const Report& report : reports()) hash = fingerprint(hash, report.line1 + "|" + report.line2);
    reports().clear();
  }
  EXPECT_EQ(hash, 7726112665081437725u);
}

}  // namespace
