// The party line-up command: members by position and by graphic, the
// party-wide operations, the stored line-up and the shadow reset.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "state/system_variables.h"
#include "world_fixture.h"

namespace {

using script::kParty;
using script::text;
using script::var;

using LineUp = std::array<std::string, 6>;

// A 6 x 6 map with the hero at (2, 2).
class PartyCommandTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeMap(std::vector<std::string>(6, std::string(6, '.')));
    placeHero(2, 2);
  }
  // Position 0 is the hero's graphic, and positions 1 to 5 are followers 0 to 4.
  static void setLineUp(const LineUp& names) {
    setCharacterGraphic(player, names[0]);
    for (size_t k = 0; k < 5; ++k) setCharacterGraphic(player.followers[k], names[k + 1]);
  }
  static LineUp lineUp() {
    LineUp names{player.graphicName};
    for (size_t k = 0; k < 5; ++k) names[k + 1] = player.followers[k].graphicName;
    return names;
  }
  // Runs one party command with option, member and location as numbers and name as its text.
  void party(int32_t option, int32_t member = 0, const std::string& name = "", int32_t location = 0) {
    runScript(ScriptBuilder().add(kParty, {option, member, location}, {name}));
  }
};

TEST_F(PartyCommandTest, LineUpOperations) {
  struct Case {
    LineUp before;
    int32_t option, member;
    std::string name;
    LineUp after;
    const char* what;
  };
  // Options 0, 1 and 2 remove, insert and replace at member 1..6. An insert shifts later members
  // down and drops the sixth. Option 3 empties every slot with that graphic and leaves gaps.
  // Option 4 packs the filled slots to the front, the hero's included. 0x14 empties all.
  const Case cases[] = {
      {{"h", "a", "b", "c", "d", "e"}, 0, 3, "", {"h", "a", "", "c", "d", "e"}, "remove member 3"},
      {{"h", "a", "b", "c", "d", "e"}, 1, 6, "n", {"h", "a", "b", "c", "d", "n"}, "insert at 6"},
      {{"h", "a", "b", "", "", ""}, 1, 1, "n", {"n", "h", "a", "b", "", ""}, "insert at 1"},
      {{"h", "a", "b", "c", "d", "e"}, 1, 2, "n", {"h", "n", "a", "b", "c", "d"}, "insert drops member 6"},
      {{"h", "a", "", "", "", ""}, 2, 2, "n", {"h", "n", "", "", "", ""}, "replace"},
      {{"h", "a", "h", "", "", "a"}, 3, 0, "a", {"h", "", "h", "", "", ""}, "remove by graphic"},
      {{"h", "a", "", "", "", ""}, 3, 0, "z", {"h", "a", "", "", "", ""}, "no such graphic"},
      {{"h", "", "b", "", "", ""}, 4, 0, "", {"h", "b", "", "", "", ""}, "close the gaps"},
      {{"", "", "b", "", "c", ""}, 4, 0, "", {"b", "c", "", "", "", ""}, "close the gaps before the hero"},
      {{"", "", "", "", "", ""}, 4, 0, "", {"", "", "", "", "", ""}, "close gaps of nobody"},
      {{"h", "a", "b", "", "", ""}, 0x14, 0, "", {"", "", "", "", "", ""}, "remove everyone"},
      {{"h", "a", "", "", "", ""}, 2, 0, "n", {"h", "a", "", "", "", ""}, "member 0"},
      {{"h", "a", "", "", "", ""}, 1, 7, "n", {"h", "a", "", "", "", ""}, "member 7"},
      {{"h", "a", "", "", "", ""}, 2, 1, std::string("x\x01\x02\x01\\\\y", 7), {"x\\y", "a", "", "", "", ""},
       "escaped name"},
  };
  for (const Case& c : cases) {
    setLineUp(c.before);
    reports().clear();
    party(c.option, c.member, c.name);
    EXPECT_EQ(lineUp(), c.after) << c.what;
    // A report is expected for member 0 under options 0 to 2 and for member 7, both outside 1..6;
    // the line-up is left alone.
    EXPECT_EQ(reports().size(), (c.member == 0 && c.option < 3) || c.member == 7 ? 1u : 0u) << c.what;
  }
}

// Halved pass by pass in place, a long name took minutes or more.
TEST_F(PartyCommandTest, LongEscapedNamesAreUnescapedWhole) {
  // 4,194,304 backslashes and 2^20 four-byte blocks, over 8 MiB of name, must unescape to the five
  // characters x\y\z in one command.
  setLineUp({"h", "a", "", "", "", ""});
  std::string blocks;
  for (int i = 0; i < (1 << 20); ++i) blocks += std::string("\x01\x02\x01\\", 4);
  party(2, 2, "x" + std::string(size_t{4} << 20, '\\') + "y" + blocks + "z");
  EXPECT_EQ(lineUp(), (LineUp{"h", "x\\y\\z", "", "", "", ""}));
}

TEST_F(PartyCommandTest, TheLineUpIsStoredAndRestored) {
  // Restoring with nothing stored empties all six. 0x74 stores the six graphics in
  // followerGraphics and 0x84 restores them; a one-entry list fills only the hero.
  party(0x84);  // restore with nothing stored
  setLineUp({"h", "a", "b", "", "", ""});
  party(0x84);
  EXPECT_EQ(lineUp(), (LineUp{"", "", "", "", "", ""})) << "nothing stored empties all six";
  setLineUp({"h", "a", "b", "", "", ""});
  party(0x74);
  EXPECT_EQ(systemState.followerGraphics, (std::vector<std::string>{"h", "a", "b", "", "", ""}));
  setLineUp({"x", "", "", "", "", "y"});
  party(0x84);
  EXPECT_EQ(lineUp(), (LineUp{"h", "a", "b", "", "", ""}));
  systemState.followerGraphics = {"p"};
  party(0x84);
  EXPECT_EQ(lineUp(), (LineUp{"p", "", "", "", "", ""})) << "a short list empties the rest";
}

TEST_F(PartyCommandTest, PartyWideSwitches) {
  // 0x54 and 0x64 set opacity to 0 and 255 for everyone, 0x34 and 0x44 turn unison on (clearing
  // unisonStep) and off, and 0xA4 and 0x94 set followerFlag to 0 and 1.
  party(0x54);
  EXPECT_EQ(player.opacity, 0);
  EXPECT_EQ(player.followers[4].opacity, 0);
  party(0x64);
  EXPECT_EQ(player.followers[2].opacity, 255);
  player.unisonStep = 3;
  party(0x34);
  EXPECT_EQ(player.followersInUnison, 1);
  EXPECT_EQ(player.unisonStep, 0);
  party(0x44);
  EXPECT_EQ(player.followersInUnison, 0);
  party(0xA4);
  EXPECT_EQ(systemState.followerFlag, 0);
  party(0x94);
  EXPECT_EQ(systemState.followerFlag, 1);
}

TEST_F(PartyCommandTest, TheNameMayComeFromAStringOrACodeHoldingOne) {
  stringVariable(4) = "from-string.png";
  // With 0x100 in the option, the name comes from the location: text(4) is string variable 4, and
  // var(5) holding text(4) reaches it through variable 5.
  party(0x102, 1, "", text(4));
  EXPECT_EQ(player.graphicName, "from-string.png");
  variable(5) = text(4);
  stringVariable(4) = "through-variable.png";
  party(0x102, 2, "", var(5));
  EXPECT_EQ(player.followers[0].graphicName, "through-variable.png");
}

TEST_F(PartyCommandTest, EveryCallResetsTheFollowerShadows) {
  // Option 15 matches none of the operations above, yet with system variable 36 at 0x107 every
  // follower's shadow becomes 7 and its loaded number -1.
  writeSystemVariable(variableStore, 36, 0x107);
  for (Game_Character& follower : player.followers) follower.loadedShadowNumber = 3;
  party(15);
  for (const Game_Character& follower : player.followers) {
    EXPECT_EQ(follower.shadowNumber[0], 7);
    EXPECT_EQ(follower.loadedShadowNumber, -1);
  }
}

}  // namespace
