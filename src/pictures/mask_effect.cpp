/*
 * Carries out the mask effect types. The first switch resolves the elements a type reads, and the
 * second acts on them. Picture mask flags go through the picture range operation with codes 1001
 * and 1002. Fill and draw types go to the mask screen record. The character types set maskMode on
 * followers, the hero and map events whose ids lie in the range. The map types only set
 * systemState.drawEffectOption.
 */
#include <algorithm>
#include <string>

#include "interpreter/event_interpreter.h"
#include "media/control_code_expansion.h"
#include "pictures/effect_command.h"
#include "pictures/mask_screen_record.h"
#include "pictures/picture_effect.h"
#include "state/system_state.h"
#include "world/game_player.h"
#include "world/map_state.h"

namespace {

enum MaskEffect : int32_t {
  clearAll = 0,
  maskPictures = 1,
  unmaskPictures = 2,
  fillOpen = 3,
  fillClosed = 4,
  drawWhiteTransparent = 5,
  drawBlackTransparent = 6,
  maskCharacters = 7,
  unmaskCharacters = 8,
  maskMap = 9,
  unmaskMap = 10,
};

constexpr int32_t kMaskFlagOn = 1001;
constexpr int32_t kMaskFlagOff = 1002;
// Every picture number a script can give.
constexpr int32_t kLowestPicture = -2147483647;
constexpr int32_t kHighestPicture = 2147483646;

constexpr int32_t kHeroId = -2;
constexpr int32_t kRunningEventId = -1;
constexpr int32_t kFirstFollowerId = -3;
constexpr int32_t kLastFollowerId = -7;

struct IdRange {
  int32_t lo, hi;
  bool holds(int32_t id) const { return lo <= id && id <= hi; }
};

IdRange rangeOf(ResolvedArguments& values) {
  const int32_t a = values[3], b = values[4];
  // Like the picture range, the ids may be given either way round.
  return {std::min(a, b), std::max(a, b)};
}

void setPictureMaskFlags(int32_t code, ResolvedArguments& values) {
  const IdRange numbers = rangeOf(values);
  applyPictureRangeOperation(numbers.lo, numbers.hi, code, values[5], values[6], values[7], values[2]);
}

// The mask flag of every picture goes, however many numbers that spans:
// the range operation walks the pictures that exist.
void clearEveryMask(ResolvedArguments& values) {
  // Elements 5-7 and 2 are passed just as the other range calls pass them; the mask screen is
  // cleared afterwards.
  applyPictureRangeOperation(kLowestPicture, kHighestPicture, kMaskFlagOff, values[5], values[6], values[7],
                             values[2]);
  clearMaskScreen();
}

void drawMask(const EventInterpreter& interpreter, int32_t mode, ResolvedArguments& values) {
  const int32_t x = values[5], y = values[6];
  const std::string name = expandControlCodes(textAt(*interpreter.currentCommand, 0), interpreter.mapEventId,
                                              interpreter.commonEventIndex, interpreter.mapId, true);
  // Element 7 is read as stored and passed as the centring switch, where 1 centres the image on
  // (x, y).
  drawMaskImage(x, y, mode, values.stored(7), name);
}

// Followers, the hero, the running map event and every map event of the
// map whose id lies in the range.
void setCharacterMaskModes(const EventInterpreter& interpreter, uint8_t value, ResolvedArguments& values) {
  const IdRange ids = rangeOf(values);
  // The loop bounds clip the range to the follower ids -7..-3, so a range such as -100..100 visits
  // only those five ids.
  for (int32_t id = std::max(ids.lo, kLastFollowerId); id <= std::min(ids.hi, kFirstFollowerId); ++id) {
    // Id -3 gives 1, the first follower, and -7 gives 5. The check below skips numbers past the
    // party's size before indexing follower - 1.
    const auto follower = static_cast<size_t>(-id - 2);
    if (follower <= player.followers.size()) player.followers[follower - 1].maskMode = value;
  }
  if (ids.holds(kHeroId)) player.maskMode = value;
  // An id of -1 stands for the running map event, so nothing happens for it when no map event is
  // running.
  if (ids.holds(kRunningEventId) && interpreter.mapEventId != -1) {
    if (Game_Event* running = mapState.findEvent(interpreter.mapEventId)) running->maskMode = value;
  }
  // The running event can be reached twice, by -1 and by its own id; both set the same value.
  for (Game_Event& event : mapState.events)
    if (ids.holds(event.id)) event.maskMode = value;
}

}  // namespace

void applyMaskEffect(const EventInterpreter& interpreter, int32_t type, ResolvedArguments& values) {
  switch (type) {
    case clearAll: values.resolveInOrder({2, 5, 6, 7}); break;
    case maskPictures:
    case unmaskPictures: values.resolveInOrder({2, 3, 4, 5, 6, 7}); break;
    case drawWhiteTransparent:
    // Only x and y are resolved; drawMask reads element 7 as stored.
    case drawBlackTransparent: values.resolveInOrder({5, 6}); break;
    default: break;
  }
  switch (type) {
    case clearAll: clearEveryMask(values); break;
    case maskPictures: setPictureMaskFlags(kMaskFlagOn, values); break;
    case unmaskPictures: setPictureMaskFlags(kMaskFlagOff, values); break;
    case fillOpen: fillMaskScreen(0); break;
    case fillClosed: fillMaskScreen(1); break;
    case drawWhiteTransparent: drawMask(interpreter, 0, values); break;
    case drawBlackTransparent: drawMask(interpreter, 1, values); break;
    case maskCharacters: setCharacterMaskModes(interpreter, 1, values); break;
    case unmaskCharacters: setCharacterMaskModes(interpreter, 0, values); break;
    case maskMap: systemState.drawEffectOption = 1; break;
    case unmaskMap: systemState.drawEffectOption = 0; break;
    default: break;
  }
}
