// Random byte strings through every walker over processed texts. Run under
// AddressSanitizer this shows that no walker reads outside its text; in any
// build it shows that every call ends and keeps the walkers' promises.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "media/control_code_expansion.h"
#include "media/control_codes.h"
#include "core/embedded_blocks.h"
#include "media/media_test_bytes.h"
#include "state/state_test_support.h"

namespace {

// Bytes that steer the walkers into their branches, mixed with any byte.
const std::string kPieces[] = {
    "\\", "\\\\", "[", "]", ":", "<", ">", "L", "C", "v", "v1", "c", "cself[", "s", "self[", "sys[", "sysS[",
    "udb[", "cdb[", "sdb[", "pic[", "f", "font[", "sp[", "space[", "mx[", "img[", "r[", "i", "E", "sh+", "A-",
    "0", "1", "12", "-", "99999999999", "@", "\r", "\n", " ", "あ", "\xE3", "\x81", "\xFF",
    "\x01", "\x01\x02\x01", "\x01\x05", "\x01\x06", "\x01\xFE", "\x01\x07", "\x02", "\x03", "\x1F",
};

// Joins 0 to 24 steps. Each step is a random byte one time in four, and a piece otherwise.
std::string randomText(std::mt19937& random, bool withBlockBytes) {
  std::uniform_int_distribution<int> length(0, 24);
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::string text;
  for (int n = length(random); n > 0; --n) {
    if (random() % 4 == 0)
      text += static_cast<char>(anyByte(random));
    else
      text += kPieces[piece(random)];
  }
  // Removes every 0x01, including random ones, so the text starts no block.
  if (!withBlockBytes) std::erase(text, '\x01');
  return text;
}

// Every 0x01 of the text starts a valid block.
bool blocksAreWhole(const std::string& text) {
  // Steps over each block by its span. A span of 0 means the 0x01 starts no valid block.
  for (size_t i = 0; i < text.size();) {
    if (text[i] == kBlockStart) {
      const size_t span = embeddedBlockSpan(text, i);
      if (!span) return false;
      i += span;
    } else {
      ++i;
    }
  }
  return true;
}

class ControlCodesRandomTest : public GameStateFixture {
 protected:
  void SetUp() override {
    GameStateFixture::SetUp();
    // Variable and cell contents with codes, stray brackets and colons, so \s output and the
    // database second pass feed odd text back into expansion.
    variableStore.stringVariables = {"\\v[1]]", "[:\\c[", "\\udb[0:0:1]"};
    userDatabase.types[0].setText(0, 0, "\\s[1]\\udb[0:1:1]");
  }
};

TEST_F(ControlCodesRandomTest, EveryWalkerEndsInsideItsText) {
  // A fixed seed, so a failing round repeats the same texts.
  std::mt19937 random(19);
  std::vector<size_t> positions;
  std::vector<ControlCodeKind> kinds;
  for (int round = 0; round < 3000; ++round) {
    const bool withBlockBytes = round % 2 == 0;
    const std::string text = randomText(random, withBlockBytes);
    // A failure shows the input's bytes in hex, since many are unprintable.
    SCOPED_TRACE(hex(text));

    for (bool valuesOnly : {false, true}) {
      positions.clear();
      kinds.clear();
      tokenizeControlCodes(text, positions, kinds, valuesOnly);
      ASSERT_EQ(positions.size(), kinds.size());
      // Checked case by case: every position lies inside the text, positions strictly rise, and
      // values-only mode lists only value kinds.
      for (size_t i = 0; i < positions.size(); ++i) {
        ASSERT_LT(positions[i], text.size());
        if (i > 0) {
          ASSERT_GT(positions[i], positions[i - 1]);
        }
        if (valuesOnly) {
          ASSERT_TRUE(isValueCode(kinds[i]));
        }
      }
    }

    const std::string prefix = randomText(random, withBlockBytes);
    // Run as event 1, common event 2 on map 3, with a random prefix, affixes on and face-line
    // reading on.
    const std::string expanded = expandControlCodes(text, 1, 2, 3, false, true, &prefix, nullptr, true);
    const std::string valuesOnly = expandControlCodes(text, -1, -1, -1, true);
    // Only an input without 0x01 has a known block layout, so only then is the output checked.
    if (!withBlockBytes) {
      // Made from a text without blocks, every block is whole.
      EXPECT_TRUE(blocksAreWhole(expanded));
      EXPECT_EQ(valuesOnly.find(kBlockStart), std::string::npos);
    }
    // Reports from this round's expansions are dropped before the next round.
    reports().clear();

    const std::string upgraded = upgradeEmbeddedBlocks(text);
    // Upgrading never shortens the text.
    EXPECT_GE(upgraded.size(), text.size());
    for (const std::string& processed : {text, upgraded, expanded}) {
      const std::string restored = restoreEscapedCodes(processed);
      const std::string escaped = escapeBackslashes(processed);
      // Without any block byte, restoring and escaping must both leave the text as it is.
      if (processed.find(kBlockStart) == std::string::npos) {
        EXPECT_EQ(restored, processed);
        EXPECT_EQ(escaped, processed);
      }
      // Tries every offset as a block start; any decoded block must end inside the text.
      for (size_t at = 0; at < processed.size(); ++at) {
        if (const auto block = decodeEmbeddedBlock(processed, at)) {
          ASSERT_LE(at + block->size, processed.size());
        }
      }
    }
  }
}

}  // namespace
