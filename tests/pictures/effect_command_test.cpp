// The effect command run from scripts: the character effects, the map
// zoom, the mask screen with the mask modes and flags, and what it leaves
// alone.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "pictures/effect_command.h"
#include "pictures/picture_argument_support.h"
#include "pictures/picture_command_fixture.h"
#include "pictures/picture_delay_queue.h"
#include "pictures/picture_frame.h"

namespace {

using namespace picture_script;

// Values of the effect's target argument: pictures, a character, the map zoom and the mask screen.
constexpr int32_t kPictures = 0, kCharacter = 1, kMapZoom = 2, kMask = 3;

// Every field the character effects write.
auto effectFields(const Game_Character& c) {
  // One tuple so a whole character's effect state compares in a single EXPECT_EQ.
  return std::make_tuple(c.flashColor, c.flashDuration, c.flashTimer, c.shakeAmplitudeX, c.shakeAmplitudeY,
                         c.shakeCount, c.shakeHalfPeriod, c.shakeTimer, c.tintColor, c.tintPeriod, c.tintPhase,
                         c.tintMode, c.fadeTarget, c.fadeStart, c.fadeTimer, c.fadeDuration, c.fixedCell, c.altitude,
                         c.animMode, c.maskMode, c.pixelOffsetX, c.pixelOffsetY, c.graphicName, c.overlayNames);
}

class EffectCommand : public PictureCommandTest {
 protected:
  void SetUp() override {
    PictureCommandTest::SetUp();
    // Events 0 to 7, each at x equal to its id on row 1, so tests address characters by number.
    for (int32_t id = 0; id <= 7; ++id) addEvent({.id = id, .x = id, .y = 1});
    placeHero(2, 6);
  }
  Game_Event& event(int32_t id) { return *mapState.findEvent(id); }
};

TEST_F(EffectCommand, CharacterEffectsStoreTheirParameters) {
  // Each case runs one character effect where the first element is the time and the second picks
  // the character, here event 3, and checks only what that effect writes.
  struct Case {
    const char* what;
    int32_t type;
    std::vector<int32_t> elements;  // 2-7
    void (*check)(const Game_Character&);
  } cases[] = {
      {"flash clamps and packs", 0, {30, 3, 0, 150, -120, 0},
       [](const Game_Character& c) {
         // Each colour element is offset by 100, clamped to 0-200 and packed as first * 65536 +
         // second * 256 + third: 150 gives 200, -120 gives 0 and 0 gives 100.
         EXPECT_EQ(c.flashColor, 200 * 65536 + 0 * 256 + 100);
         EXPECT_EQ(c.flashDuration, 30);
         EXPECT_EQ(c.flashTimer, 30);
       }},
      {"shake of time 0", 1, {0, 3, 0, 4, 5, 6},
       [](const Game_Character& c) {
         // A time of 0 still gives a half period of 1, and the timer holds twice the half period.
         EXPECT_EQ(c.shakeHalfPeriod, 1);
         EXPECT_EQ(c.shakeTimer, 2);
         EXPECT_EQ(std::tie(c.shakeAmplitudeX, c.shakeAmplitudeY, c.shakeCount), std::make_tuple(4, 5, 6));
       }},
      {"shake of the longest half period", 1, {script::var(1), 3, 0, 1, 1, 1},
       [](const Game_Character& c) {
         // Variable 1 holds kInt32Max, so the half period is the largest int32 and the doubled
         // timer stops at kInt32Max instead of overflowing.
         EXPECT_EQ(c.shakeHalfPeriod, kInt32Max);
         EXPECT_EQ(c.shakeTimer, kInt32Max);
       }},
      {"tint swing", 2, {40, 3, 0, -100, 0, 100},
       [](const Game_Character& c) {
         EXPECT_EQ(c.tintColor, 0 * 65536 + 100 * 256 + 200);
         // Swing is tint mode 0 and saw, type 3, is mode 1; the phase starts at 0 and the period
         // is the time element.
         EXPECT_EQ(std::tie(c.tintPeriod, c.tintPhase, c.tintMode), std::make_tuple(40, 0, 0));
       }},
      {"tint saw", 3, {40, 3, 0, 0, 0, 0},
       [](const Game_Character& c) {
         EXPECT_EQ(c.tintColor, 100 * 65536 + 100 * 256 + 100);
         EXPECT_EQ(c.tintMode, 1);
       }},
      {"fixed cell", 5, {0, 3, 0, 7, 0, 0}, [](const Game_Character& c) { EXPECT_EQ(c.fixedCell, 7); }},
      {"altitude", 6, {0, 3, 0, -12, 0, 0}, [](const Game_Character& c) { EXPECT_EQ(c.altitude, -12); }},
      {"animation mode 5", 8, {0, 3, 0, 5, 0, 0}, [](const Game_Character& c) { EXPECT_EQ(c.animMode, 1); }},
      {"animation mode -3", 8, {0, 3, 0, -3, 0, 0}, [](const Game_Character& c) { EXPECT_EQ(c.animMode, 0); }},
  };
  // Read by the longest half period case through script::var(1).
  variable(1) = kInt32Max;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A freshly built event 3 with animMode 1 for each case keeps one case's writes out of the
    // next and lets mode -3 show a change to 0, while mode 5 stores 1.
    event(3) = Game_Event(mapState.mapId, mapState.mapData.events[3]);
    event(3).animMode = 1;
    effect(kCharacter, c.type, c.elements);
    c.check(event(3));
  }
}

TEST_F(EffectCommand, AnimationModeIsTakenAsStored) {
  variable(9) = 0;
  event(3).animMode = 1;
  // Variable 9 holds 0, yet the mode stays 1: the element is used as written, not looked up.
  effect(kCharacter, 8, {0, 3, 0, script::var(9), 0, 0});
  EXPECT_EQ(event(3).animMode, 1) << "a variable's code is a large number, so 1";
}

TEST_F(EffectCommand, GraphicsAreExpandedNames) {
  variable(4) = 12;
  // Character -2 is the hero, and \v[4] in the name is replaced by variable 4, giving hero12.
  effect(kCharacter, 50, {0, -2, 0, 0, 0, 0}, {"CharaChip/hero\\v[4].png"});
  EXPECT_EQ(player.graphicName, "CharaChip/hero12.png");
  effect(kCharacter, 51, {0, 3, 0, 2, 0, 0}, {"over\\v[4].png"});
  // Overlay number 2 lands at index 1, with the slot before it left empty.
  EXPECT_EQ(event(3).overlayNames, (std::vector<std::string>{"", "over12.png"}));
}

TEST_F(EffectCommand, PixelMovesGoThroughTheCharactersMove) {
  // Type 7 hands the x and y elements to the character as a pixel move request instead of writing
  // a position, and pixelMoved is set.
  effect(kCharacter, 7, {0, 3, 0, 4, -2, 0});
  EXPECT_EQ(event(3).pixelRequestX, 4);
  EXPECT_EQ(event(3).pixelRequestY, -2);
  EXPECT_EQ(event(3).pixelMoved, 1);
}

TEST_F(EffectCommand, OpacityChangesContinueFromTheValueReached) {
  struct Case {
    const char* what;
    int32_t target, start, timer, duration;
    int32_t reached;
  } cases[] = {
      {"half way", 255, 0, 10, 20, 128},
      {"done", 255, 0, 0, 20, 255},
      {"no length", 255, 0, 0, 0, 255},
      {"products beyond 32 bits", 2'000'000'000, -2'000'000'000, 2'000'000'000, 2'000'000'000, -2'000'000'000},
      {"wide and half way", kInt32Max, kInt32Min, 1, 2,
       static_cast<int32_t>(int64_t{kInt32Max} - (int64_t{kInt32Max} - kInt32Min) / 2)},
  };
  // A new fade starts where the current one has got to, target - (target - start) * timer /
  // duration, so half way gives 255 - 255 * 10 / 20 = 128 and a timer of 0 gives the target;
  // products beyond 32 bits still come out exact.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game_Character& hero = player;
    hero.fadeTarget = c.target;
    hero.fadeStart = c.start;
    hero.fadeTimer = c.timer;
    hero.fadeDuration = c.duration;
    // Type 4 with time 30 on the hero starts a fade to 0 over 30 frames.
    effect(kCharacter, 4, {30, -2, 0, 0, 0, 0});
    EXPECT_EQ(hero.fadeStart, c.reached);
    EXPECT_EQ(std::tie(hero.fadeTarget, hero.fadeTimer, hero.fadeDuration), std::make_tuple(0, 30, 30));
  }
}

TEST_F(EffectCommand, UnknownTypesTargetsAndCharactersChangeNothing) {
  player.gatherFollowers();
  struct Case {
    const char* what;
    int32_t target, type, character;
  } cases[] = {
      {"type 9", kCharacter, 9, 3},       {"type 49", kCharacter, 49, 3}, {"type 52", kCharacter, 52, 3},
      {"no event 99", kCharacter, 0, 99}, {"id -8", kCharacter, 0, -8},   {"running event without one", kCharacter, 0, -1},
      {"target 4", 4, 0, 3},              {"target 15", 15, 0, 3},        {"zoom type 1", kMapZoom, 1, 3},
      {"mask type 11", kMask, 11, 3},
  };
  // Each case snapshots every event, the hero, the zoom state and the draw option, runs the effect
  // with values that would change them, and expects all unchanged, with no mask screen made and no
  // picture added.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<decltype(effectFields(player))> before;
    for (const Game_Event& e : mapState.events) before.push_back(effectFields(e));
    before.push_back(effectFields(player));
    const auto zoom = std::make_tuple(mapState.zoomTarget, mapState.zoomStart, mapState.zoomTimer,
                                      mapState.zoomCenterXTarget, systemState.drawEffectOption);
    effect(c.target, c.type, {30, c.character, 3, 150, -120, 40}, {"x.png"});
    std::vector<decltype(effectFields(player))> after;
    for (const Game_Event& e : mapState.events) after.push_back(effectFields(e));
    after.push_back(effectFields(player));
    EXPECT_EQ(after, before);
    EXPECT_EQ(std::make_tuple(mapState.zoomTarget, mapState.zoomStart, mapState.zoomTimer,
                              mapState.zoomCenterXTarget, systemState.drawEffectOption),
              zoom);
    EXPECT_EQ(maskScreen.created, 0);
    EXPECT_TRUE(pictureList.pictures.empty());
  }
}

TEST_F(EffectCommand, AZoomTakesItsCentreAtOnceThenContinuesFromWhereItIs) {
  // No zoom in effect: the centre jumps, a zoom of 0 becomes 1 %.
  effect(kMapZoom, 0, {20, 0, 0, 100, 50, 0});
  EXPECT_EQ(std::tie(mapState.zoomCenterXStart, mapState.zoomCenterYStart), std::make_tuple(100, 50));
  EXPECT_EQ(std::tie(mapState.zoomCenterXTarget, mapState.zoomCenterYTarget), std::make_tuple(100, 50));
  EXPECT_EQ(std::tie(mapState.zoomStart, mapState.zoomTarget), std::make_tuple(100, 1));
  EXPECT_EQ(std::tie(mapState.zoomDuration, mapState.zoomTimer), std::make_tuple(20, 20));

  // Half way (10 of 20 frames left), a new zoom starts from 50 % with the
  // centre where it had come (the same centre, so unchanged).
  mapState.zoomTimer = 10;
  effect(kMapZoom, 0, {10, 0, 0, 300, 150, 200});
  EXPECT_EQ(mapState.zoomStart, 50);
  EXPECT_EQ(std::tie(mapState.zoomCenterXStart, mapState.zoomCenterYStart), std::make_tuple(100, 50));
  EXPECT_EQ(std::tie(mapState.zoomCenterXTarget, mapState.zoomTarget), std::make_tuple(300, 200));

  // A quarter left of that one: the centre glides on from where it is.
  mapState.zoomTimer = 5;
  effect(kMapZoom, 0, {4, 0, 0, 0, 0, 100});
  // Zoom and centre both continue from target - (target - start) * timer / duration: 200 - 150 * 5
  // / 10 = 125 for the zoom, 300 - 200 * 5 / 10 = 200 and 150 - 100 * 5 / 10 = 100 for the centre.
  EXPECT_EQ(mapState.zoomStart, 200 - (200 - 50) * 5 / 10);
  EXPECT_EQ(mapState.zoomCenterXStart, 300 - (300 - 100) * 5 / 10);
  EXPECT_EQ(mapState.zoomCenterYStart, 150 - (150 - 50) * 5 / 10);
}

// With timer equal to duration the value reached is exactly the start, which holds only if
// (kInt32Max - 1) * kInt32Max and the centre's wider product are computed without 32-bit overflow.
TEST_F(EffectCommand, ZoomProductsAreTakenIn64Bits) {
  mapState.zoomTarget = kInt32Max;
  mapState.zoomStart = 1;
  mapState.zoomCenterXTarget = kInt32Max;
  mapState.zoomCenterXStart = kInt32Min;
  mapState.zoomTimer = mapState.zoomDuration = kInt32Max;
  effect(kMapZoom, 0, {1, 0, 0, 0, 0, 100});
  EXPECT_EQ(mapState.zoomStart, 1);
  EXPECT_EQ(mapState.zoomCenterXStart, kInt32Min);
}

TEST_F(EffectCommand, MaskModesReachTheCharactersOfTheRange) {
  // Pads the party to five followers so follower numbers 1 to 5 all exist.
  player.gatherFollowers();
  while (player.followers.size() < 5) player.followers.emplace_back();
  struct Case {
    const char* what;
    int32_t from, to, mapEvent;
    bool hero;
    std::vector<int32_t> followers;  // follower numbers 1-5
    std::vector<int32_t> events;
  } cases[] = {
      {"5 to -2 from event 7", 5, -2, 7, true, {}, {0, 1, 2, 3, 4, 5, 7}},
      {"5 to -2 without a map event", 5, -2, -1, true, {}, {0, 1, 2, 3, 4, 5}},
      {"-4 to -9", -4, -9, -1, false, {2, 3, 4, 5}, {}},
      {"-3 alone", -3, -3, 6, false, {1}, {}},
      {"-1 alone from event 6", -1, -1, 6, false, {}, {6}},
  };
  // In the range, 0 and up are events, -1 the event running the command (effect's last argument),
  // -2 the hero and -3 to -7 followers 1 to 5; ends may come in either order, so -4 to -9 reaches
  // followers 2 to 5 and nothing past -7.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player.maskMode = 0;
    for (Game_Character& f : player.followers) f.maskMode = 0;
    for (Game_Event& e : mapState.events) e.maskMode = 0;
    // Type 7 sets mask mode 1 on every character in the range.
    effect(kMask, 7, {0, c.from, c.to, 0, 0, 0}, {}, c.mapEvent);
    EXPECT_EQ(player.maskMode, c.hero ? 1 : 0);
    std::vector<int32_t> followers, events;
    for (size_t i = 0; i < player.followers.size(); ++i)
      if (player.followers[i].maskMode == 1) followers.push_back(static_cast<int32_t>(i + 1));
    for (const Game_Event& e : mapState.events)
      if (e.maskMode == 1) events.push_back(e.id);
    EXPECT_EQ(followers, c.followers);
    EXPECT_EQ(events, c.events);
  }
  // Type 8 clears the mode; a range far past every character number is accepted.
  effect(kMask, 8, {0, -100, 100, 0, 0, 0});
  EXPECT_EQ(player.maskMode, 0);
  for (const Game_Event& e : mapState.events) EXPECT_EQ(e.maskMode, 0);
  for (const Game_Character& f : player.followers) EXPECT_EQ(f.maskMode, 0);
}

TEST_F(EffectCommand, FillsCreateTheMaskScreenWithAOneEntryRecord) {
  useScreen(16, 8);
  // Type 4 creates the mask screen at the screen size and fills it with 255.
  effect(kMask, 4, {0, 0, 0, 0, 0, 0});
  EXPECT_EQ(maskScreen.created, 1);
  EXPECT_EQ(kitGetMaskScreenByte(0, 0), 255);
  EXPECT_EQ(kitGetMaskScreenByte(15, 7), 255);
  // A fill replaces the whole record with one marker entry whose last value stands for the fill, 1
  // here for 255.
  EXPECT_EQ(maskScreen.recordedCommands, (std::vector<std::array<int32_t, 3>>{{kMaskFillMarker, -1, 1}}));
  // Type 3 fills with 0 and again leaves a single entry, now ending in 0.
  effect(kMask, 3, {0, 0, 0, 0, 0, 0});
  EXPECT_EQ(kitGetMaskScreenByte(3, 3), 0);
  EXPECT_EQ(maskScreen.recordedCommands, (std::vector<std::array<int32_t, 3>>{{kMaskFillMarker, -1, 0}}));
}

TEST_F(EffectCommand, MaskImagesAndTheMapMaskMode) {
  useScreen(16, 8);
  // A 2 by 2 opaque black image under the name that variable 3 expands to.
  folder_.png("hole12.png", 2, 2, 0xFF000000u);
  variable(3) = 12;
  effect(kMask, 4, {0, 0, 0, 0, 0, 0});
  // Type 5 draws the image with its corner at (4, 2); pixels past it, such as (6, 2), keep the
  // fill.
  effect(kMask, 5, {0, 0, 0, 4, 2, 0}, {"hole\\v[3].png"});
  EXPECT_EQ(kitGetMaskScreenByte(4, 2), 0) << "a dark image opens the closed mask";
  EXPECT_EQ(kitGetMaskScreenByte(6, 2), 255);
  EXPECT_EQ(maskScreen.recordedNames.back(), "hole12.png");
  // Types 9 and 10 switch the map mask mode, held in drawEffectOption, on and off.
  effect(kMask, 9, {0, 0, 0, 0, 0, 0});
  EXPECT_EQ(systemState.drawEffectOption, 1);
  effect(kMask, 10, {0, 0, 0, 0, 0, 0});
  EXPECT_EQ(systemState.drawEffectOption, 0);
}

TEST_F(EffectCommand, MaskFlagsFollowTheRangeAndType0ClearsEveryPictureAtOnce) {
  for (int32_t n : {-2'000'000'000, 1, 2, 3, 9, 2'000'000'000}) {
    Picture p;
    p.number = n;
    pictureList.pictures.push_back(p);
  }
  pictureList.rebuildPictureIndex();
  const auto flags = [] {
    std::vector<int32_t> on;
    for (const Picture& p : pictureList.pictures)
      if (p.maskFlag) on.push_back(p.number);
    return on;
  };
  // Type 1 sets the flag on numbers 1 to 3 with the ends given as 3 then 1; numbers outside,
  // including the extreme ones, stay unflagged.
  effect(kMask, 1, {0, 3, 1, 0, 0, 0});
  EXPECT_EQ(flags(), (std::vector<int32_t>{1, 2, 3}));
  // Type 2 clears the flag on 2 alone.
  effect(kMask, 2, {0, 2, 2, 0, 0, 0});
  EXPECT_EQ(flags(), (std::vector<int32_t>{1, 3}));
  for (Picture& p : pictureList.pictures) p.maskFlag = 1;
  useScreen(8, 8);
  effect(kMask, 4, {0, 0, 0, 0, 0, 0});
  // Type 0 spans every number a script can give: one walk of the list,
  // never a count through four billion numbers.
  effect(kMask, 0, {0, 0, 0, 0, 0, 0});
  // Type 0 clears every flag yet keeps all six pictures and the mask screen, and fills the mask
  // with 0.
  EXPECT_TRUE(flags().empty());
  EXPECT_EQ(pictureList.pictures.size(), 6u);
  EXPECT_EQ(maskScreen.created, 1) << "the mask screen stays";
  EXPECT_EQ(kitGetMaskScreenByte(1, 1), 0);
  EXPECT_EQ(maskScreen.recordedCommands, (std::vector<std::array<int32_t, 3>>{{kMaskFillMarker, -1, 0}}));
}

TEST_F(EffectCommand, PictureEffectsWatchTheRangeInAscendingOrder) {
  watchedPictures = {4, 5, 8, 10, 11};
  // Range 10 down to 5: only watched numbers inside it are logged, lowest first, so 4 and 11 are
  // absent.
  effect(kPictures, 3, {30, 10, 5, 1, 2, 3});
  EXPECT_EQ(debugLog,
            "# PictureWatch=> 5 <Effect>\r\n     -->[Common2/0line]\r\n"
            "# PictureWatch=> 8 <Effect>\r\n     -->[Common2/0line]\r\n"
            "# PictureWatch=> 10 <Effect>\r\n     -->[Common2/0line]\r\n");
}

TEST(ValueReachedSoFar, TruncatesTowardZeroAndCountsAShortDurationAsOne) {
  // Arguments are target, start, timer, duration: 0 - (0 - 255) * 1 / 2 = 127 because -255 / 2
  // truncates to -127, the reverse gives 255 - 127 = 128, and a duration of 0 or -5 divides by 1,
  // so a timer of 1 returns the start, 20.
  EXPECT_EQ(valueReachedSoFar(0, 255, 1, 2), 127);
  EXPECT_EQ(valueReachedSoFar(255, 0, 1, 2), 128);
  EXPECT_EQ(valueReachedSoFar(10, 20, 1, 0), 20);
  EXPECT_EQ(valueReachedSoFar(10, 20, 1, -5), 20);
}

}  // namespace

namespace {

// A copy takes the source's delayed commands with their texts, so a copy
// over a long range multiplies them: the copies count against the bounds of
// what may wait, the copy that would pass them is not made, and the
// command is reported and ends its script as the queuing command's is. A
// move refused at its first copy keeps its source.
TEST_F(EffectCommand, CopiesBringTheirWaitingTextsWithinTheBound) {
  // Picture effect types for copying and for moving.
  constexpr int32_t kCopy = 15, kMove = 16;
  const std::string text(1000, 'x');
  struct Case {
    const char* what;
    int32_t type;
    int64_t roomLeft;
    std::vector<int32_t> numbers;
    bool refused;
  } cases[] = {
      {"room for every copy", kCopy, 4 * 1000, {1, 2, 3, 4, 5}, false},
      {"room for two copies", kCopy, 2 * 1000 + 999, {1, 2, 3}, true},
      {"a move without room keeps its source", kMove, 999, {1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetPictures();
    reports().clear();
    variable(999) = 0;
    Picture p;
    p.number = 1;
    pictureList.pictures.push_back(p);
    pictureList.rebuildPictureIndex();
    // Clears the tally of waiting delays and their text bytes before the source's delay is queued.
    noteWaitingPictureDelays(0, 0);
    // Picture 1 gets one delayed show command 60 frames out with the 1000-byte text, which each
    // copy carries too.
    queuePictureDelay(pictureList.pictures[0], {60, delayedShowText, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, text,
                      PictureWatchKind::newPicture);
    // Sets the tally so the texts leave exactly roomLeft bytes below
    // kMaxWaitingPictureDelayTextBytes.
    noteWaitingPictureDelays(1, kMaxWaitingPictureDelayTextBytes - c.roomLeft);
    // Copies or moves picture 1 to 2 through 5 at 1000 bytes each, so 2999 bytes of room allow 2
    // and 3 and stop there, and 999 allow none; the variable set after the effect shows whether
    // the script went on.
    runScript(ScriptBuilder()
                  .add(kEffect, {effectKind(kPictures, c.type), 0, 2, 5, 1, 0, 0})
                  .set(script::var(999), 1),
              2);
    EXPECT_EQ(numbers(), c.numbers);
    EXPECT_EQ(numbered(1).erased, 0);
    EXPECT_EQ(variable(999), c.refused ? 0 : 1);
    if (c.refused) {
      ASSERT_EQ(reports().size(), 1u);
      // The report names the 128 MB bound the copies would pass.
      EXPECT_NE(reports()[0].line1.find("128 MB"), std::string::npos) << reports()[0].line1;
    } else {
      EXPECT_TRUE(reports().empty());
    }
    // After an update the tally counts one 1000-byte text for each remaining picture, source
    // included.
    updatePictures();
    EXPECT_EQ(waitingPictureDelayTextBytes(), static_cast<int64_t>(c.numbers.size() * text.size()));
  }
}

}  // namespace
