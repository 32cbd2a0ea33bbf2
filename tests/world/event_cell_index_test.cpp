// The map's file of events by cell: after every kind of change to the
// events (steps, pixel moves, jumps, placements, pages, erasing, list
// changes, plain writes, map size, copies) the file agrees with a scan of
// the list, and the step test answers as a scan of every event does.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "../state/save_bytes.h"
#include "state/save_buffer.h"
#include "world/character_steps.h"
#include "world/event_cell_index.h"
#include "world/world_save_records.h"
#include "world/world_units.h"
#include "world_fixture.h"

namespace {

using script::var;

class EventCellIndexTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeMap(std::vector<std::string>(6, std::string(7, '.')), {{'#', 0x0F}}, true, false);
    mapState.mapData.layers[0][3][2] = '#';
    placeHero(4, 4);
  }
  void TearDown() override {
    stepTestScansAllEvents = false;
    WorldTest::TearDown();
  }

  // Whether the file claims to be current for the list as it stands.
  static bool claimsCurrent() {
    const EventCellIndex& index = mapState.eventCells;
    return index.built && index.writesSeen == unfiledCellWrites && index.list == mapState.events.data() &&
           index.count == mapState.events.size() && index.halfWidth == mapHalfWidth() &&
           index.halfHeight == mapHalfHeight();
  }

  // A file that claims to be current holds every event once, in the bucket
  // of the cell it stands in, with its links both ways intact.
  static void expectFileMatchesList(const std::string& after) {
    if (!claimsCurrent()) return;  // rebuilt before its next answer
    const EventCellIndex& index = mapState.eventCells;
    std::vector<int> seen(mapState.events.size(), 0);
    for (size_t b = 0; b < index.heads.size(); ++b) {
      int32_t before = -1;
      for (int32_t i = index.heads[b]; i >= 0; i = index.next[static_cast<size_t>(i)]) {
        ASSERT_LT(static_cast<size_t>(i), seen.size()) << after;
        ++seen[static_cast<size_t>(i)];
        EXPECT_EQ(index.prev[static_cast<size_t>(i)], before) << after;
        EXPECT_EQ(static_cast<size_t>(index.bucket[static_cast<size_t>(i)]), b) << after;
        before = i;
      }
    }
    for (size_t i = 0; i < mapState.events.size(); ++i) {
      const Game_Event& e = mapState.events[i];
      EXPECT_EQ(seen[i], 1) << after << ": event " << i;
      EXPECT_EQ(static_cast<size_t>(index.bucket[i]),
                eventCellBucket(index, wrapInto(e.x, mapHalfWidth()), wrapInto(e.y, mapHalfHeight())))
          << after << ": event " << i << " at " << e.x << "," << e.y;
    }
  }

  static bool sameAnswers(const Game_Character& c, int32_t cx, int32_t cy, int32_t d, const std::string& after) {
    stepTestScansAllEvents = true;
    const bool scanned = c.canPass(cx, cy, d);
    stepTestScansAllEvents = false;
    const bool filed = c.canPass(cx, cy, d);
    if (scanned == filed) return true;
    ADD_FAILURE() << after << ": character " << c.id << " from " << cx << "," << cy << " toward " << d << " scan "
                  << scanned << " file " << filed;
    return false;
  }

  // The step test answers the same with the file as with a scan of every
  // event: for every event from its own cell, and for the hero, a follower
  // (who pass events without a graphic) and one event from every cell of
  // the map, one beyond each edge too, in every direction.
  static void expectStepTestsMatchScan(const std::string& after, size_t sweeper) {
    for (const Game_Event& e : mapState.events)
      for (int32_t d = 0; d <= 9; ++d)
        if (!sameAnswers(e, e.x, e.y, d, after)) return;
    std::vector<const Game_Character*> movers{&player};
    if (!player.followers.empty()) movers.push_back(&player.followers[0]);
    if (!mapState.events.empty()) movers.push_back(&mapState.events[sweeper % mapState.events.size()]);
    const auto halfW = static_cast<int32_t>(mapHalfWidth());
    const auto halfH = static_cast<int32_t>(mapHalfHeight());
    for (const Game_Character* c : movers)
      for (int32_t d = 0; d <= 9; ++d)
        for (int32_t cy = -1; cy <= halfH; ++cy)
          for (int32_t cx = -1; cx <= halfW; ++cx)
            if (!sameAnswers(*c, cx, cy, d, after)) return;
    // The file may have been rebuilt by the answers; it must still match.
    expectFileMatchesList(after + " (after the answers)");
  }

  void check(const std::string& after) {
    expectFileMatchesList(after);
    expectStepTestsMatchScan(after, ++checks_);
  }
  size_t checks_ = 0;

  void addWalker(int32_t id, int32_t tx, int32_t ty, uint8_t options) {
    EventSpec spec{.id = id, .x = tx, .y = ty, .options = options, .moveType = 2};
    EventPage second = pageOf(spec);
    second.graphicName.clear();  // a page without a graphic, chosen by variable 1
    second.conditionFlags[0] = 0x11;
    second.leftOperands[0] = var(1);
    second.rightOperands[0] = 1;
    addEvent(spec, {second});
  }
};

TEST_F(EventCellIndexTest, RandomChangesKeepTheFileInStepWithTheList) {
  std::mt19937 rng(20261215);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int i = 0; i < 14; ++i) addWalker(i + 1, pick(7), pick(6), static_cast<uint8_t>(i % 3 == 0 ? 0x02 : 0));
  mapState.events[2].twoRowsTall = 1;
  mapState.events[5].twoRowsTall = 1;
  mapState.events[7].stepUnit = 2;
  mapState.events[9].passThrough = 1;
  check("the start");
  auto someEvent = [&]() -> Game_Event& { return mapState.events[static_cast<size_t>(pick(int(mapState.events.size())))]; };

  const std::vector<std::pair<std::string, std::function<void()>>> operations = {
      {"a step", [&] { someEvent().stepToward(1 + pick(9), pick(2) == 1); }},
      {"an event step", [&] { someEvent().eventStepToward(1 + pick(9), true); }},
      {"a sliding diagonal",
       [&] {
         Game_Event& e = someEvent();
         e.slideOnDiagonal = 1;
         e.stepToward(std::array{1, 3, 7, 9}[static_cast<size_t>(pick(4))], true);
       }},
      {"a pixel move", [&] { someEvent().moveByPixels(pick(61) - 30, pick(61) - 30); }},
      {"a jump", [&] { someEvent().jumpBy(pick(5) - 2, pick(5) - 2); }},
      {"a placement", [&] { someEvent().setCharacterPosition(pick(9) - 1, pick(8) - 1, pick(2)); }},
      {"a plain write", [&] { someEvent().x = pick(20) - 5; }},
      {"a plain write of y", [&] { someEvent().y = pick(20) - 5; }},
      {"a page change",
       [&] {
         variableStore.writeLocationInt(var(1), pick(2));
         mapState.refreshAllEvents();
       }},
      {"an erase",
       [&] {
         Game_Event& e = someEvent();
         e.eraseStartOpacity = 255;
         e.eraseDuration = 0;
         e.eraseTimer = 0;
         e.opacity = 0;
         e.updateEvent();
       }},
      {"pass-through", [&] { someEvent().passThrough ^= 1; }},
      {"two rows", [&] { someEvent().twoRowsTall ^= 1; }},
      {"a new event", [&] { addWalker(100 + pick(50), pick(7), pick(6), 0); }},
      {"a copied event", [&] { mapState.events.push_back(someEvent()); }},
      {"a removed event",
       [&] {
         if (mapState.events.size() > 4)
           mapState.events.erase(mapState.events.begin() + pick(int(mapState.events.size())));
       }},
      {"an event moved over another",
       [&] {
         Game_Event& from = someEvent();
         someEvent() = from;
       }},
      {"events swapped", [&] { std::swap(someEvent(), someEvent()); }},
      {"a map copied back",
       [&] {
         MapState copy = mapState;
         mapState.events[0].stepToward(6, true);
         mapState = copy;
       }},
      {"a wider map",
       [&] {
         const int32_t w = 5 + pick(4);
         mapState.mapData.header.width = w;
         resetLayers(mapState.mapData);
       }},
      {"a saved map read back into the same events",
       [&] {
         const std::vector<uint8_t> bytes = writeSection([] { writeMapState(mapState); });
         for (Game_Event& e : mapState.events) e.stepToward(1 + pick(9), true);
         beginSaveRead(bytes, saveFormatVersion);
         ASSERT_TRUE(readMapState(mapState, false));
       }},
      {"a frame", [&] { frame(); }},
      {"the hero's step", [&] { player.stepToward(1 + pick(9), true); }},
  };
  for (int round = 0; round < 400; ++round) {
    const auto& [name, run] = operations[static_cast<size_t>(pick(int(operations.size())))];
    run();
    check(name + " in round " + std::to_string(round));
    if (HasFailure()) return;
  }
}

TEST_F(EventCellIndexTest, WalkingNeverRebuildsTheFile) {
  for (int i = 0; i < 10; ++i) addWalker(i + 1, i % 7, i % 6, 0);
  EXPECT_TRUE(player.canPass(4, 4, 2));  // files the events
  ASSERT_TRUE(claimsCurrent());
  for (int i = 0; i < 60; ++i) {
    for (Game_Event& e : mapState.events) {
      e.stepToward(1 + (i + e.id) % 9, true);
      e.moveByPixels(i % 3 == 0 ? 9 : -4, i % 2 == 0 ? 5 : -7);
      e.jumpBy(i % 3 - 1, 0);
    }
    EXPECT_TRUE(claimsCurrent()) << "round " << i;
    expectFileMatchesList("round " + std::to_string(i));
  }
}

TEST_F(EventCellIndexTest, LoadingASaveOrChangingTheMapFilesTheNewEvents) {
  for (int i = 0; i < 6; ++i) addWalker(i + 1, i, 1, 0);
  EXPECT_FALSE(mapState.events[0].canPass(0, 2, 6)) << "event 2 stands on the right";
  // The same number of events in the same storage, all in other cells.
  for (Game_Event& e : mapState.events) e = Game_Event(0, mapState.mapData.events[static_cast<size_t>(e.id - 1)]);
  for (Game_Event& e : mapState.events) e.setCharacterPosition(e.x, 8, 1);
  check("new events in the old storage");
  EXPECT_TRUE(mapState.events[0].canPass(0, 2, 6));
}

}  // namespace
