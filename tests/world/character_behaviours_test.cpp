// Behaviours that choose a direction, the turns, jumps and the per-frame
// motion of characters.

#include <gtest/gtest.h>

#include "state/screen_state.h"
#include "world/tile_draw_range.h"
#include "world_fixture.h"

namespace {

// Positions given to at() and placeHero() here are half-tile cells, so the 20 by 10 tile map set
// up below is 40 by 20 of them; tests write '#' into layer 0, indexed column then row, to close a
// tile.
class CharacterBehavioursTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeMap(std::vector<std::string>(10, std::string(20, '.')), {{'#', 0x0F}});
  }
  // Mode 1 takes the position as half-tile cells unchanged, as PlacementReportsAndClamps shows;
  // each call builds a fresh character, so cases share no state.
  static Game_Character at(int32_t x, int32_t y) {
    Game_Character c;
    c.id = 50;
    c.setCharacterPosition(x, y, 1);
    return c;
  }
};

TEST_F(CharacterBehavioursTest, TowardAndAwayFromTheHero) {
  struct Case {
    int32_t dx, dy;  // the character's position minus the hero's
    int32_t toward, away;
  };
  // Directions use keypad numbering (2 down, 4 left, 6 right, 8 up, diagonals at the corners).
  // Toward stays up-right (9) at both (-3, 1) and (-4, 1), while away turns from down-left (1) to
  // straight left (4) once dx reaches -4.
  const Case cases[] = {{-3, 1, 9, 1}, {-4, 1, 9, 4}, {3, -3, 1, 9}, {0, 2, 8, 2}, {5, 0, 4, 6}};
  for (const Case& c : cases) {
    // The hero is placed again in each round, so every case measures from (20, 10).
    placeHero(20, 10);
    Game_Character t = at(20 + c.dx, 10 + c.dy);
    t.moveTowardHero();
    EXPECT_EQ(t.lastStepDirection, c.toward) << c.dx << "," << c.dy;
    Game_Character a = at(20 + c.dx, 10 + c.dy);
    a.moveAwayFromHero();
    EXPECT_EQ(a.lastStepDirection, c.away) << c.dx << "," << c.dy;
  }
}

TEST_F(CharacterBehavioursTest, LoopingMapsTakeTheShorterWay) {
  // With loopX set, the horizontal difference is taken across the 40 half-cell width, so the hero
  // at 38 is reached through the left edge.
  mapState.loopX = 1;
  placeHero(38, 4);
  Game_Character c = at(1, 4);
  c.moveTowardHero();
  EXPECT_EQ(c.x, 0) << "difference -37 becomes 3: a step left across the edge";
}

TEST_F(CharacterBehavioursTest, FourDirectionsTryTheOtherAxisWhenBlocked) {
  // Set to 4, this setting limits moves to the four axes, as the test's name says; from (18, 8)
  // toward (20, 10) the difference is equal on both axes.
  gameBasicData.byteSettings[2] = 4;
  placeHero(20, 10);
  Game_Character c = at(18, 8);
  mapState.mapData.layers[0][10][4] = '#';  // right of the character
  mapState.mapData.layers[0][9][5] = '#';   // below it
  c.moveTowardHero();
  EXPECT_EQ(c.x, 18);
  EXPECT_EQ(c.y, 8) << "both axes blocked";
  mapState.mapData.layers[0][9][5] = '.';
  c.moveTowardHero();
  EXPECT_EQ(c.y, 9);

  // Away: the larger axis first, the other when that one is blocked.
  Game_Character a = at(18, 9);
  // From (18, 9) the hero is 2 across and 1 down, so x is the larger axis and the first away step
  // is left (4).
  a.moveAwayFromHero();
  EXPECT_EQ(a.lastStepDirection, 4);
  a = at(18, 9);
  // Tiles (8, 4) and (8, 5) close the way left of the character, so the left step fails and the
  // vertical one, up (8), is taken.
  mapState.mapData.layers[0][8][4] = '#';
  mapState.mapData.layers[0][8][5] = '#';
  a.moveAwayFromHero();
  EXPECT_EQ(a.lastStepDirection, 8);
}

TEST_F(CharacterBehavioursTest, StepTowardATargetAndItsPushedCell) {
  placeHero(20, 10);
  player.pixelOffsetX = 8;  // a quarter tile pushed: counts one half tile further
  EventSpec spec{.id = 1, .x = 2, .y = 2};
  addEvent(spec);
  Game_Character c = at(21, 10);
  c.moveTowardTarget(true, -2, 0);
  EXPECT_EQ(c.x, 21) << "the pushed hero stands on this column";
  c.moveTowardTarget(true, 77, 0);
  c.moveTowardTarget(true, -9, 0);
  c.moveTowardTarget(true, -1, 0);
  EXPECT_EQ(c.x, 21) << "absent ids do nothing";
  // With false the two numbers are a position; the down-left step (1) shows that it lies left of
  // and below the character at (21, 10).
  c.moveTowardTarget(false, 5, 7);
  EXPECT_EQ(c.lastStepDirection, 1);
}

TEST_F(CharacterBehavioursTest, Turns) {
  struct Case {
    int16_t facing;
    bool eight;
    int16_t right, left;
  };
  // With eight-direction graphics a turn moves one place round the eight facings, so 2 turns right
  // to 1 and left to 3; with four it moves a quarter turn, 2 to 4 and 6, and a diagonal facing
  // such as 1 is kept.
  const Case cases[] = {{1, true, 4, 2}, {2, true, 1, 3}, {3, true, 2, 6}, {4, true, 7, 1}, {6, true, 3, 9},
                        {7, true, 8, 4}, {8, true, 9, 7}, {9, true, 6, 8}, {2, false, 4, 6}, {4, false, 8, 2},
                        {6, false, 2, 8}, {8, false, 6, 4}, {1, false, 1, 1}};
  for (const Case& c : cases) {
    Game_Character ch = at(4, 4);
    ch.eightDirectionGraphics = c.eight;
    ch.direction = c.facing;
    ch.turnRight();
    EXPECT_EQ(ch.direction, c.right) << c.facing;
    ch.direction = c.facing;
    ch.turnLeft();
    EXPECT_EQ(ch.direction, c.left) << c.facing;
    ch.direction = c.facing;
    ch.directionFix = 1;
    ch.turnRight();
    EXPECT_EQ(ch.direction, c.facing);
  }
}

TEST_F(CharacterBehavioursTest, FacingTheHeroAndAlongAVector) {
  struct Case {
    int32_t dx, dy;
    int16_t toward, away;
  };
  // Equal axes give a diagonal, so (-2, -2) faces down-right (3); when one axis clearly wins the
  // facing is straight, so (-7, 1) faces right (6). Away is the opposite facing in every case
  // here.
  const Case cases[] = {{-2, -2, 3, 7}, {2, 2, 7, 3}, {-5, 0, 6, 4}, {0, 5, 8, 2}, {-7, 1, 6, 4}};
  for (const Case& c : cases) {
    placeHero(20, 10);
    Game_Character ch = at(20 + c.dx, 10 + c.dy);
    ch.faceTowardPlayer();
    EXPECT_EQ(ch.direction, c.toward) << c.dx << "," << c.dy;
    ch.faceAwayFromPlayer();
    EXPECT_EQ(ch.direction, c.away) << c.dx << "," << c.dy;
  }
  Game_Character v = at(4, 4);
  // The vector (3, -3) faces up-right (9), (1, 5), mostly down, faces 2, and the zero vector faces
  // up (8).
  const std::pair<std::pair<int, int>, int16_t> vectors[] = {{{3, -3}, 9}, {{-1, 0}, 4}, {{1, 5}, 2}, {{0, 0}, 8}};
  for (auto [vector, facing] : vectors) {
    v.directionFromAngle(vector.first, vector.second);
    EXPECT_EQ(v.direction, facing);
  }
}

TEST_F(CharacterBehavioursTest, Jumps) {
  Game_Character c = at(4, 4);
  // stepUnit scales the jump: 2 cells with unit 2 land 4 half-cells on, at x 8, and a fresh jump
  // sets jumpCounter to twice jumpHalf.
  c.stepUnit = 2;
  c.jumpBy(2, 0);
  EXPECT_EQ(c.x, 8);
  EXPECT_EQ(c.jumpHalf, 8);
  EXPECT_EQ(c.jumpCounter, 16);
  EXPECT_EQ(c.direction, 6);

  // This walls tile (3, 2), where the one-cell jump from (4, 4) lands.
  mapState.mapData.layers[0][3][2] = '#';
  c = at(4, 4);
  c.jumpBy(1, 0);
  EXPECT_EQ(c.x, 4) << "landing on a wall: turned only";
  EXPECT_EQ(c.direction, 6);
  c = at(6, 4);
  c.jumpBy(0, 0);
  EXPECT_GT(c.jumpCounter, 0) << "on the spot, even on a blocked cell";

  // The arc: 0 at both ends, highest in the middle.
  c = at(4, 4);
  c.jumpHalf = 10;
  c.jumpCounter = 10;
  // The copy is taken at counter 10, the middle of a half of 10, so adding 60 gives the ground
  // line; a counter of 20, twice the half as a fresh jump starts, puts the sprite back on it.
  const int32_t ground = Game_Character(c).computeScreenY(false) + 60;
  EXPECT_EQ(c.computeScreenY(false), ground - 60);
  c.jumpCounter = 20;
  EXPECT_EQ(c.computeScreenY(false), ground);
}

TEST_F(CharacterBehavioursTest, WalkingCyclesAndRest) {
  struct Case {
    int patterns;
    bool loop;
    std::vector<int16_t> shown;
  };
  const Case cases[] = {{3, false, {2, 1, 0, 1, 2, 1}},
                        {5, false, {3, 4, 3, 2, 1, 0, 1, 2}},
                        {5, true, {3, 4, 0, 1, 2}}};
  for (const Case& c : cases) {
    // Byte 7 sets the pattern count and byte 34 chooses looping. As the expected sequences show,
    // five looping patterns run 3, 4, 0, 1, 2, while five without looping turn back at 4 and at 0.
    gameBasicData.byteSettings[7] = static_cast<int8_t>(c.patterns);
    gameBasicData.byteSettings[34] = c.loop ? 1 : 0;
    resetAnimationIntervals();
    Game_Character ch;
    ch.setCharacterPosition(4, 4, 1);
    ch.stopCounter = 0;
    ch.stepAnimation = 1;  // cycles while standing, to count changes simply
    std::vector<int16_t> shown;
    // The 400-frame bound ends a case whose pattern stops changing, so it fails on the comparison
    // instead of running on. A pattern is recorded when it changes or when animTimer reads 0.
    for (int frame = 0; frame < 400 && shown.size() < c.shown.size(); ++frame) {
      const int16_t before = ch.pattern;
      ch.updateCharacterMotion();
      if (ch.pattern != before || ch.animTimer == 0.0) shown.push_back(ch.pattern);
    }
    EXPECT_EQ(shown, c.shown) << c.patterns;
  }
}

TEST_F(CharacterBehavioursTest, PlacementReportsAndClamps) {
  Game_Character c;
  c.setCharacterPosition(20, 5, 0);
  // Mode 0 reads tiles. X20 lies past column 19, the last of the 20 by 10 map, so one report names
  // the position and the bound [19,9], and x is clamped to 19 x 2 = 38.
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line1.find("X20 Y5"), std::string::npos);
  EXPECT_NE(reports()[0].line2.find("[19,9]"), std::string::npos);
  EXPECT_EQ(c.x, 38);
  // Negative values give no report. x -4 is only doubled to -8, while y is brought within one map
  // height: -2000000001 % 10 is -1, doubled to -2.
  c.setCharacterPosition(-4, -2'000'000'001, 0);
  EXPECT_EQ(reports().size(), 1u) << "left of and above the map are taken as given";
  EXPECT_EQ(c.x, -8);
  EXPECT_EQ(c.y, -2) << "within one map height, on its side of the edge";
  c.setCharacterPosition(7, 3, 1);
  EXPECT_EQ(c.x, 7);
  // Each half-tile cell is 64 pixel units, so row 3 gives a pixelY of 192.
  EXPECT_EQ(c.pixelY, 3 * 2 * 32);
}

// On a vertically looping map a character above the screen's top is drawn
// and sorted where it stands as long as it is not above the first row the
// whole-chip mode draws; outside that mode, or above that row, it wraps a
// map height down.
TEST_F(CharacterBehavioursTest, WholeChipModeKeepsCharactersAboveTheScreenInPlace) {
  // Thirty rows of 32 pixels give the 960-pixel loop height that the wrapped cases add.
  makeMap(std::vector<std::string>(30, std::string(20, '.')), {}, false, true);  // 960 pixels high
  const int32_t savedMode = systemState.tileGraphicsMode;
  // The mode and the draw cache are shared state; they are put back at the end so later tests do
  // not see this test's values.
  const auto savedCache = screenState.mapDrawCache;
  struct Case {
    int32_t mode, firstRow, foot, drawn;
  };
  // First row -3 puts the bound at (-3 + 1) x 32 x 4 = -256.
  const Case cases[] = {
      {1, -3, -20, -20}, {1, -3, -68, -68}, {1, -3, -218, -218},
      {1, -3, -300, 660}, {1, -1, -20, 940}, {0, -3, -20, 940},
  };
  // A foot of -218 is still below the bound of -256 and is drawn in place, while -300 is past it
  // and wraps to -300 + 960 = 660. With first row -1 the bound is 0, so -20 wraps to 940, as it
  // does in mode 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " first row " << c.firstRow << " foot " << c.foot);
    systemState.tileGraphicsMode = c.mode;
    // Only firstRow changes; the rest of the stored range stays as loaded.
    TileDrawRange range = loadTileDrawRange();
    range.firstRow = c.firstRow;
    storeTileDrawRange(range);
    Game_Character ch = at(4, 4);
    // pixelY is set so that the foot comes out at c.foot: a foot of -20 gives (-20 - 32) x 4 =
    // -208.
    ch.pixelY = (c.foot - 32) * 4;
    EXPECT_EQ(ch.computeScreenY(true), c.drawn);
    // The sort position follows the same rule as the drawn one, so a character is sorted where it
    // is drawn.
    EXPECT_EQ(ch.computeSortY(), c.drawn);
  }
  systemState.tileGraphicsMode = savedMode;
  screenState.mapDrawCache = savedCache;
}

}  // namespace
