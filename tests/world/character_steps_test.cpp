// Steps of characters: the eight steps with their facing, slides of
// blocked diagonals, who blocks whom, pixel moves and the free-cell test.

#include <gtest/gtest.h>

#include "world/character_steps.h"
#include "world_fixture.h"

namespace {

// Positions are half-tile cells: this 10 by 8 tile map is 20 by 16 of them, and at(8, 6) stands on
// tile (4, 3).
class CharacterStepsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeMap(std::vector<std::string>(8, std::string(10, '.')), {{'#', 0x0F}});
  }
  // A plain character on half-tile cell (x, y).
  static Game_Character at(int32_t x, int32_t y) {
    Game_Character c;
    c.id = 50;
    c.setCharacterPosition(x, y, 1);
    return c;
  }
  // Layer 0 is indexed column then row, so wall(tx, ty) closes tile (tx, ty), which covers the
  // half-cells 2tx and 2tx + 1 on each axis.
  void wall(int tx, int ty) { mapState.mapData.layers[0][static_cast<size_t>(tx)][static_cast<size_t>(ty)] = '#'; }
};

TEST_F(CharacterStepsTest, EachStepMovesByItsUnitAndFaces) {
  struct Case {
    int32_t direction, unit, x, y;
  };
  // From (8, 6) a unit of 1 moves one half-cell on each axis and a unit of 2 moves two, so
  // direction 7 with unit 2 ends at (6, 4). Both the facing and lastStepDirection take the step's
  // direction.
  const Case cases[] = {{2, 1, 8, 7}, {4, 1, 7, 6}, {6, 1, 9, 6}, {8, 1, 8, 5}, {1, 1, 7, 7},
                        {3, 1, 9, 7}, {7, 1, 7, 5}, {9, 1, 9, 5}, {6, 2, 10, 6}, {7, 2, 6, 4}};
  for (const Case& c : cases) {
    Game_Character ch = at(8, 6);
    ch.stepUnit = c.unit;
    ch.stepToward(c.direction, true);
    EXPECT_EQ(ch.x, c.x) << c.direction;
    EXPECT_EQ(ch.y, c.y) << c.direction;
    EXPECT_EQ(ch.direction, c.direction);
    EXPECT_EQ(ch.lastStepDirection, c.direction);
  }
}

TEST_F(CharacterStepsTest, MapEdgesAndLooping) {
  // Twenty tiles make this map 40 half-cells wide; a rightward step may start from 37 but not from
  // 38.
  makeMap({std::string(20, '.'), std::string(20, '.'), std::string(20, '.')});
  Game_Character c = at(38, 2);
  EXPECT_FALSE(c.canPass(38, 2, 6));
  EXPECT_TRUE(c.canPass(37, 2, 6));
  mapState.loopX = 1;
  c = at(0, 2);
  c.stepLeft(true);
  EXPECT_EQ(c.x, -1) << "the owner's update wraps it";
}

TEST_F(CharacterStepsTest, FacingWithFourDirectionGraphics) {
  Game_Character c = at(8, 6);
  c.eightDirectionGraphics = 0;
  c.direction = 6;
  // On a diagonal, a four-direction character faces one axis of it, chosen by the second argument:
  // true gives down (2) and false gives left (4).
  c.stepDownLeft(true);
  EXPECT_EQ(c.direction, 2);
  c = at(8, 6);
  c.eightDirectionGraphics = 0;
  c.direction = 6;
  c.stepDownLeft(false);
  EXPECT_EQ(c.direction, 4);
  c = at(8, 6);
  // directionFix keeps the facing at() left, while the up-right step still moves x to 9.
  c.directionFix = 1;
  c.stepUpRight(true);
  EXPECT_EQ(c.direction, 2);
  EXPECT_EQ(c.x, 9);
}

TEST_F(CharacterStepsTest, BlockedDiagonalsSlideAlongTheFreeAxis) {
  struct Case {
    const char* what;
    bool wallBelow, wallLeft, slide;
    int32_t x, y;
  };
  // From half-tile (8, 6) a whole step down-left; walls are whole tiles.
  const Case cases[] = {
      {"wall below: slides left", true, false, true, 7, 6},
      {"wall left: slides down", false, true, true, 8, 7},
      {"walls both ways: stays", true, true, true, 8, 6},
      {"no slide setting: stays", true, false, false, 8, 6},
  };
  // Each case builds the map again, so earlier walls are gone. Every walled case closes tile (3,
  // 4), the diagonal's target, so only a slide can move the character, one half-cell along the
  // axis left open.
  for (const Case& c : cases) {
    makeMap(std::vector<std::string>(8, std::string(10, '.')), {{'#', 0x0F}});
    if (c.wallBelow) {
      wall(4, 4);
      wall(3, 4);
    }
    if (c.wallLeft) {
      wall(3, 3);
      wall(3, 4);
    }
    Game_Character ch = at(8, 6);
    ch.slideOnDiagonal = c.slide ? 1 : 0;
    ch.stepDownLeft(true);
    EXPECT_EQ(ch.x, c.x) << c.what;
    EXPECT_EQ(ch.y, c.y) << c.what;
  }
}

TEST_F(CharacterStepsTest, WhoBlocksWhom) {
  enum Kind { kHero, kFollower, kEventWithGraphic, kEventWithout };
  struct Case {
    Kind mover, blocker;
    bool passes;
  };
  // In this table an event with a graphic blocks the hero and a follower, one without blocks only
  // other events, and the hero blocks an event only when that event has a graphic.
  const Case cases[] = {
      {kHero, kEventWithGraphic, false},     {kHero, kEventWithout, true},
      {kFollower, kEventWithGraphic, false}, {kFollower, kEventWithout, true},
      {kEventWithGraphic, kEventWithout, false}, {kEventWithout, kEventWithout, false},
      {kEventWithGraphic, kHero, false},     {kEventWithout, kHero, true},
  };
  for (const Case& c : cases) {
    mapState.events.clear();
    mapState.mapData.events.clear();
    player = Game_Player();
    placeHero(0, 0);
    auto makeEvent = [&](int32_t id, bool graphic, int32_t tx, int32_t ty) -> Game_Event& {
      EventSpec spec{.id = id, .x = tx, .y = ty};
      spec.graphic = graphic ? "ev.png" : "";
      return addEvent(spec);
    };
    int32_t blockerX = 6, blockerY = 3;
    if (c.blocker == kHero) {
      // placeHero() takes half-cells while events take tiles, hence the doubling: either blocker
      // stands on tile (6, 3).
      placeHero(blockerX * 2, blockerY * 2);
    } else {
      makeEvent(1, c.blocker == kEventWithGraphic, blockerX, blockerY);
    }
    Game_Character* mover = nullptr;
    if (c.mover == kHero) {
      player.setCharacterPosition(10, 6, 1);
      mover = &player;
    } else if (c.mover == kFollower) {
      mover = &player.followers[0];
      // passThrough is cleared so that the follower's own flag does not decide the case.
      mover->passThrough = 0;
      mover->setCharacterPosition(10, 6, 1);
    } else {
      mover = &makeEvent(2, c.mover == kEventWithGraphic, 5, 3);
    }
    // With unit 2, the step right from half-cell (10, 6) reaches (12, 6), tile (6, 3), where the
    // blocker stands.
    mover->stepUnit = 2;
    EXPECT_EQ(mover->canPass(10, 6, 6), c.passes) << c.mover << " into " << c.blocker;
  }
}

TEST_F(CharacterStepsTest, TwoRowCharactersAreTestedOneRowHigherWithHalfSteps) {
  wall(4, 2);  // the half rows 4 and 5
  Game_Character c = at(8, 6);
  c.twoRowsTall = 1;
  EXPECT_FALSE(c.canPass(8, 6, 8)) << "the row above reaches the wall";
  c.twoRowsTall = 0;
  EXPECT_TRUE(c.canPass(8, 6, 8));
}

TEST_F(CharacterStepsTest, PixelMovesCrossCellsAndStopAtWalls) {
  Game_Character c = at(8, 6);
  // 20 pixels are 80 units at four units a pixel. From 8 x 64 = 512 the character reaches 592,
  // which is cell 9 with 16 units, or 4 pixels, left over.
  c.moveByPixels(20, 0);
  EXPECT_EQ(c.x, 9);
  EXPECT_EQ(c.pixelOffsetX, 4);
  EXPECT_EQ(c.pixelX, 8 * 64 + 80);
  EXPECT_EQ(c.cellCrossed, 1);
  EXPECT_EQ(c.pixelMovedX, 20);

  wall(3, 3);
  c = at(8, 6);
  c.moveByPixels(3, 0);
  const int32_t before = c.pixelX;
  // The wall on tile (3, 3) closes half-columns 6 and 7, so the 5-pixel move left stops at the
  // edge of cell 8 after 3 pixels (12 units), and the offset returns to 0.
  c.moveByPixels(-5, 0);
  EXPECT_EQ(c.pixelOffsetX, 0);
  EXPECT_EQ(c.pixelX, before - 12);
  EXPECT_EQ(c.x, 8);
}

TEST_F(CharacterStepsTest, FreeCellsIgnoreEventsWithoutGraphicOrPassingThrough) {
  EventSpec spec{.id = 1, .x = 2, .y = 2};
  addEvent(spec);
  spec.id = 2;
  spec.x = 6;
  spec.graphic = "";
  addEvent(spec);
  // Event 1 on tile (2, 2) covers half-cells (4, 4) and (5, 4) but not (6, 4); event 2, on tile
  // (6, 2), has an empty graphic and so leaves (12, 4) free.
  EXPECT_FALSE(isFreeOfEvents(4, 4));
  EXPECT_FALSE(isFreeOfEvents(5, 4));
  EXPECT_TRUE(isFreeOfEvents(6, 4));
  EXPECT_TRUE(isFreeOfEvents(12, 4)) << "no graphic";
  mapState.events[0].twoRowsTall = 1;
  EXPECT_FALSE(isFreeOfEvents(4, 3)) << "a two-row event covers the row above, as steps read it";
  EXPECT_TRUE(isFreeOfEvents(4, 5));
}

TEST_F(CharacterStepsTest, AStepIntoTheHeroStartsOnlyAnEventTouchEvent) {
  // Each of the eight steps from tile (4, 3) toward a hero standing in
  // that step's cell: blocked by the hero, it starts the event only when
  // it starts by touching the hero; nothing else of the step changes.
  static constexpr int32_t kDx[10] = {0, -1, 0, 1, -1, 0, 1, -1, 0, 1};
  // Both tables are indexed by keypad direction; entries 0 and 5 are unused zeros.
  static constexpr int32_t kDy[10] = {0, 1, 1, 1, 0, 0, 0, -1, -1, -1};
  // The script only gives the event commands; the test reads startRequested, not the variable.
  const CommandList countUp = ScriptBuilder().variable(script::var(1), 1, 0, script::ops(1, 0)).build();
  for (int32_t trigger : {0, kTriggerEventTouch})
    for (int32_t direction : {1, 2, 3, 4, 6, 7, 8, 9}) {
      mapState.events.clear();
      Game_Event& event = addEvent({.id = 1, .x = 4, .y = 3, .trigger = trigger, .commands = countUp});
      // The hero is placed at the event's half-cell (8, 6) plus one step of the event's unit in
      // that direction, so every step runs into it.
      placeHero(8 + event.stepUnit * kDx[direction], 6 + event.stepUnit * kDy[direction]);
      event.eventStepToward(direction, false);
      // Trigger 0 is the contrast case: the same blocked step must leave startRequested at 0.
      EXPECT_EQ(event.startRequested, trigger == kTriggerEventTouch ? 1 : 0) << direction;
      EXPECT_EQ(event.x, 8) << direction;
      EXPECT_EQ(event.y, 6) << direction;
      EXPECT_EQ(event.direction, 2) << "a step that is not taken does not turn it here";
    }
}

}  // namespace
