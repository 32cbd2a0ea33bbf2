/*
 * Runs a character's move route one command at a time. runMoveRoute and runCustomMoveRoute build a
 * RouteRun and call execute, which works from routeIndex. A movement command ends the call and
 * advances only if the character moved or jumped, or if the route skips blocked steps. A turn
 * advances and ends the call, and a setting advances and goes on to the next command in the same
 * call. Arguments in the relative code ranges are rebased onto the character's id. At the end, a
 * repeating route starts over, and a finished forced route gives way to the saved one.
 */
#include "world/move_route.h"

#include <algorithm>
#include <vector>

#include "core/error_report.h"
#include "core/processing_location.h"
#include "core/random.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "i18n/translate.h"
#include "interpreter/interpreter_services.h"
#include "media/sound_play.h"
#include "state/system_state.h"
#include "state/variable_store.h"
#include "world/game_event.h"
#include "world/game_player.h"
#include "world/map_state.h"
#include "world/world_settings.h"
#include "world/world_units.h"

namespace {

// Argument ranges that rebasedArguments and valueOf rewrite relative to the character id.
constexpr int32_t kSelfRelativeFirst = 1'100'000;
constexpr int32_t kSelfRelativeLast = 1'199'999;
constexpr int32_t kCommonSelfFirst = 1'600'000;
constexpr int32_t kCommonSelfLast = 1'699'999;
constexpr int32_t kInfoRelativeFirst = 9'190'000;
constexpr int32_t kInfoRelativeLast = 9'199'999;
constexpr int kGraphicListType = 8;
constexpr int kSoundEffectKind = 2;
constexpr int32_t kRestPatternVersion = 306;

bool inRange(int32_t v, int32_t first, int32_t last) { return v >= first && v <= last; }

// Keeps only the argument's last digit: id 5 and argument 1,100,003 give 1,000,000 + 50 + 3 =
// 1,000,053.
int32_t rebase(int32_t base, int32_t id, int32_t argument) {
  return wrap32(int64_t{base} + int64_t{id} * 10 + argument % 10);
}

int32_t selfRelative(int32_t id, int32_t argument) { return rebase(1'000'000, id, argument); }
int32_t infoRelative(int32_t id, int32_t argument) { return rebase(9'100'000, id, argument); }

struct RouteRun {
  Game_Character& character;
  Game_Event* event;  // the character as a map event, null for the party
  bool custom;        // the event's own custom route
};

// Step 3: the command's arguments with relative codes made this
// character's own.
std::vector<int32_t> rebasedArguments(const RouteRun& run, const MoveCommand& command) {
  std::vector<int32_t> args = command.intArgs;
  const bool party = run.character.isHero || run.character.isFollower;
  for (int32_t& a : args) {
    if (inRange(a, kSelfRelativeFirst, kSelfRelativeLast)) {
      // Outside a custom route, self codes on the hero or a follower are reported and replaced by
      // 0.
      if (!run.custom && party) {
        reportError(true, translateUtf8(u"[動作指定]主人公あるいは仲間に対してはセルフ変数を利用できません。"),
                    formatProcessingLocation(), "");
        a = 0;
      } else {
        a = selfRelative(run.character.id, a);
      }
    } else if (!run.custom && inRange(a, kInfoRelativeFirst, kInfoRelativeLast)) {
      a = infoRelative(run.character.id, a);
    } else if (inRange(a, kCommonSelfFirst, kCommonSelfLast)) {
      reportError(true, translateUtf8(u"[動作指定]ではコモンセルフ変数を利用できません。"), formatProcessingLocation(), "");
      a = 0;
    }
  }
  return args;
}

int32_t argumentAt(const std::vector<int32_t>& args, size_t index) { return index < args.size() ? args[index] : 0; }

// A value argument, re-based once more by the command that reads it.
int32_t valueOf(const RouteRun& run, const std::vector<int32_t>& args, size_t index, bool rebaseAgain = true) {
  int32_t code = argumentAt(args, index);
  if (rebaseAgain) {
    if (inRange(code, kSelfRelativeFirst, kSelfRelativeLast)) code = selfRelative(run.character.id, code);
    if (inRange(code, kInfoRelativeFirst, kInfoRelativeLast)) code = infoRelative(run.character.id, code);
  }
  // Cleared before each store access, since refreshAllEvents leaves it set to the map id.
  variableStore.mapOverride = -1;
  return variableStore.readLocationInt(code);
}

// A fixed direction ignores every turn; a turn that happens resets stopCounter.
void turnTo(Game_Character& c, int16_t facing) {
  if (c.directionFix) return;
  c.direction = facing;
  c.stopCounter = 0;
}

// Codes 12-15: a diagonal facing, or its nearest straight one.
void faceDiagonal(Game_Character& c, int16_t diagonal, int16_t horizontal, int16_t vertical) {
  if (c.eightDirectionGraphics) {
    turnTo(c, diagonal);
  } else {
    // Without eight-direction graphics, a character facing opposite the horizontal part turns to
    // it, and any other turns to the vertical part: faceDiagonal(c, 1, 4, 2) facing 6 turns to 4,
    // and facing 8 turns to 2.
    turnTo(c, c.direction == 10 - horizontal ? horizontal : vertical);
  }
}

void faceRandomly(Game_Character& c) {
  const int32_t mode = movementDirections();
  // Only the 8 and 4 direction modes turn; masks 7 and 3 pick among eight or the first four cases.
  if (mode != 8 && mode != 4) return;
  const uint32_t r = nextRandom(0) & (mode == 8 ? 7u : 3u);
  switch (r) {
    case 0: turnTo(c, 8); break;
    case 1: turnTo(c, 6); break;
    case 2: turnTo(c, 4); break;
    case 3: turnTo(c, 2); break;
    case 4: faceDiagonal(c, 1, 4, 2); break;
    case 5: faceDiagonal(c, 3, 6, 2); break;
    case 6: faceDiagonal(c, 7, 4, 8); break;
    default: faceDiagonal(c, 9, 6, 8); break;
  }
}

// The destination is rebased here. The value is read without a second rebase because
// rebasedArguments already did it. Adding reads the current value and wraps the sum to 32 bits. A
// page refresh is requested after every write.
void assignVariable(const RouteRun& run, const std::vector<int32_t>& args, bool add) {
  int32_t destination = argumentAt(args, 0);
  if (inRange(destination, kSelfRelativeFirst, kSelfRelativeLast)) destination = selfRelative(run.character.id, destination);
  if (inRange(destination, kInfoRelativeFirst, kInfoRelativeLast)) destination = infoRelative(run.character.id, destination);
  const int32_t value = valueOf(run, args, 1, false);
  int32_t result = value;
  if (add) {
    variableStore.mapOverride = -1;
    result = wrap32(int64_t{variableStore.readLocationInt(destination)} + value);
  }
  variableStore.mapOverride = -1;
  variableStore.writeLocationInt(destination, result);
  requestPageRefresh();
}

void setRestPattern(Game_Character& c, int16_t value) {
  c.restPattern = value;
  // From world data version 306 the displayed pattern changes at once too.
  if (worldDataVersion() >= kRestPatternVersion) c.pattern = value;
}

// A movement command; true when it was one (the movement check follows).
bool runMovement(const RouteRun& run, uint8_t code, const std::vector<int32_t>& args) {
  Game_Character& c = run.character;
  // Codes 0 to 7 index this table: 0 steps toward 2, and 4 toward 1.
  static constexpr int32_t kStepDirections[8] = {2, 4, 6, 8, 1, 3, 7, 9};
  if (code <= 7) {
    // Only an event's own custom route uses the event's step.
    if (run.custom && run.event) {
      run.event->eventStepToward(kStepDirections[code], true);
    } else {
      c.stepToward(kStepDirections[code], true);
    }
    return true;
  }
  switch (code) {
    case 16:
      if (run.event) {
        stepEventRandomly(*run.event);
      } else {
        c.moveRandom();
      }
      return true;
    case 17:
      if (run.event) {
        stepEventTowardPlayer(*run.event);
      } else {
        c.moveTowardHero();
      }
      return true;
    case 18: c.moveAwayFromHero(); return true;
    case 19:
      if (run.event) {
        stepEventForward(*run.event);
      } else if (c.direction != 5) {
        c.stepToward(c.direction, false);
      }
      return true;
    case 20: c.stepBackward(); return true;
    case 21: c.jumpBy(valueOf(run, args, 0), valueOf(run, args, 1)); return true;
    case 53: c.moveTowardTarget(true, valueOf(run, args, 0), 0); return true;
    case 54: c.moveTowardTarget(false, valueOf(run, args, 0), valueOf(run, args, 1)); return true;
    default: return false;
  }
}

// A turn; true when it was one (it ends the call).
bool runTurn(Game_Character& c, uint8_t code) {
  switch (code) {
    case 8: turnTo(c, 2); return true;
    case 9: turnTo(c, 4); return true;
    case 10: turnTo(c, 6); return true;
    case 11: turnTo(c, 8); return true;
    case 12: faceDiagonal(c, 1, 4, 2); return true;
    case 13: faceDiagonal(c, 3, 6, 2); return true;
    case 14: faceDiagonal(c, 7, 4, 8); return true;
    case 15: faceDiagonal(c, 9, 6, 8); return true;
    case 22: c.turnRight(); return true;
    case 23: c.turnLeft(); return true;
    case 24:
      if ((nextRandom(0) & 1) == 0) {
        c.turnRight();
      } else {
        c.turnLeft();
      }
      return true;
    case 25: faceRandomly(c); return true;
    case 26: c.faceTowardPlayer(); return true;
    case 27: c.faceAwayFromPlayer(); return true;
    default: return false;
  }
}

// Codes with no case change nothing, and execute still moves past them.
void runSetting(const RouteRun& run, uint8_t code, const std::vector<int32_t>& args) {
  Game_Character& c = run.character;
  switch (code) {
    case 28: assignVariable(run, args, false); break;
    case 55: assignVariable(run, args, true); break;
    case 29: c.moveSpeed = static_cast<int16_t>(argumentAt(args, 0)); break;
    case 30: c.moveFrequency = static_cast<int16_t>(argumentAt(args, 0)); break;
    case 31: c.animSpeed = static_cast<int16_t>(argumentAt(args, 0)); break;
    case 32: c.stepAnimation = 1; break;
    case 33: c.stepAnimation = 0; break;
    case 34: c.walkAnimation = 1; break;
    case 35: c.walkAnimation = 0; break;
    case 36: c.directionFix = 1; break;
    case 37: c.directionFix = 0; break;
    case 38: c.passThrough = 1; break;
    case 39: c.passThrough = 0; break;
    case 40: c.aboveAll = 1; break;
    case 41: c.aboveAll = 0; break;
    case 44:
      setCharacterGraphic(c, getDatabaseString(systemDatabase, kGraphicListType, valueOf(run, args, 0), 0));
      break;
    // Held to 0..255.
    case 45: c.opacity = static_cast<int16_t>(std::clamp(valueOf(run, args, 0), 0, 255)); break;
    case 46: playSound(kSoundEffectKind, valueOf(run, args, 0), 0, 0, -1); break;
    case 47: c.waitCounter = valueOf(run, args, 0); break;
    case 48: c.stepUnit = 1; break;
    case 49: c.stepUnit = 2; break;
    case 50: setRestPattern(c, 0); break;
    case 51: setRestPattern(c, 1); break;
    case 52: setRestPattern(c, 2); break;
    case 56: setRestPattern(c, 3); break;
    case 57: setRestPattern(c, 4); break;
    case 58: c.altitude = valueOf(run, args, 0); break;
    default: break;  // codes without a meaning are skipped
  }
}

void endOfRoute(Game_Character& c) {
  // A repeating route restarts at index 0, from the next call.
  if (c.currentRoute.bytes[5] & kRouteRepeat) {
    c.routeIndex = 0;
    return;
  }
  if (c.forcedRouteActive) {
    c.forcedRouteActive = 0;
    // A finished forced route gives way to the saved route at its saved index; the saved list is
    // emptied.
    c.currentRoute = std::move(c.savedRoute);
    c.routeIndex = c.savedRouteIndex;
    c.savedRoute.commands.clear();
  }
  // A non-repeating route that was not forced keeps its index at the end, so each later call comes
  // back here.
  c.stopCounter = 0;
}

void execute(const RouteRun& run, bool busyTest) {
  Game_Character& c = run.character;
  // While jumping or moving, no command runs when the busy test is on.
  if (busyTest && (c.jumpCounter > 0 || c.updateMovingFlag())) return;
  // Bounded: every pass either ends the call or advances the index by one.
  for (;;) {
    const auto count = static_cast<int64_t>(c.currentRoute.commands.size());
    const int64_t index = c.routeIndex;
    // An index outside the route (a saved value, a route too long for the
    // index) counts as past its end.
    if (index < 0 || index > count) return;
    // A positive wait counter holds the route at the current command.
    if (c.waitCounter > 0) return;
    if (index == count) {
      endOfRoute(c);
      return;
    }
    // Taken by value, so the command stays valid even if running it changes the route.
    const MoveCommand command = c.currentRoute.commands[static_cast<size_t>(index)];
    const std::vector<int32_t> args = rebasedArguments(run, command);
    const uint8_t code = command.code;
    if (runMovement(run, code, args)) {
      // A blocked step stays at the same index and is tried again next call, unless the route
      // skips blocked steps.
      if ((c.currentRoute.bytes[5] & kRouteSkipBlocked) || c.updateMovingFlag() || c.jumpCounter > 0)
        c.routeIndex = static_cast<int16_t>(index + 1);
      return;
    }
    if (runTurn(c, code)) {
      c.routeIndex = static_cast<int16_t>(index + 1);
      return;
    }
    // Settings fall through to the next command within the same call.
    runSetting(run, code, args);
    c.routeIndex = static_cast<int16_t>(index + 1);
  }
}

}  // namespace

void runMoveRoute(Game_Character& character) {
  // The event pointer is null for a character that is not a map event. The busy test runs only
  // while systemValue50 is 0.
  const RouteRun run{character, dynamic_cast<Game_Event*>(&character), false};
  execute(run, systemState.systemValue50 == 0);
}

// Custom routes always take the busy test.
void runCustomMoveRoute(Game_Event& event) { execute(RouteRun{event, &event, true}, true); }

void stepEventRandomly(Game_Event& event) {
  const int32_t mode = movementDirections();
  static constexpr int32_t kEight[] = {2, 4, 6, 8, 1, 3, 7, 9};
  // Mask 7 picks any of the eight directions; mask 3 picks only the four straight ones.
  if (mode == 8) {
    event.eventStepToward(kEight[nextRandom(0) & 7], false);
  } else if (mode == 4) {
    event.eventStepToward(kEight[nextRandom(0) & 3], false);
  }
}

void stepEventTowardPlayer(Game_Event& event) {
  // Offsets are event minus player, so a negative dx means the player is to the right.
  const int64_t dx = loopAwareX(int64_t{event.x} - player.x);
  const int64_t dy = loopAwareY(int64_t{event.y} - player.y);
  if (dx == 0 && dy == 0) return;
  const int32_t mode = movementDirections();
  if (mode == 8) {
    event.slideOnce = 1;
    int32_t d = 0;
    if (dx != 0 && dy != 0) {
      // dx -3 and dy 2 put the player right and above, giving 9.
      d = dx <= 0 ? (dy <= 0 ? 3 : 9) : (dy <= 0 ? 1 : 7);
    } else if (dx != 0) {
      d = dx <= 0 ? 6 : 4;
    } else {
      d = dy <= 0 ? 2 : 8;
    }
    event.eventStepToward(d, true);
  } else if (mode == 4) {
    int64_t ax = absolute(dx);
    int64_t ay = absolute(dy);
    // Equal distances are split at random by adding 1 to one axis.
    if (ax == ay) ((nextRandom(0) & 1) == 0 ? ax : ay) += 1;
    const int32_t vertical = dy <= 0 ? 2 : 8;
    const int32_t horizontal = dx <= 0 ? 6 : 4;
    // Steps along the longer axis first, vertical on a tie: dx -1 and dy 3 step toward 8. If that
    // step did not start a move and the other offset is nonzero, the other axis is tried.
    const bool verticalFirst = ax <= ay;
    event.eventStepToward(verticalFirst ? vertical : horizontal, true);
    const int64_t other = verticalFirst ? dx : dy;
    if (!event.updateMovingFlag() && other != 0) event.eventStepToward(verticalFirst ? horizontal : vertical, true);
  }
}

// Steps the way the event faces, with false as its second argument where the route's own steps
// pass true.
void stepEventForward(Game_Event& event) { event.eventStepToward(event.direction, false); }
