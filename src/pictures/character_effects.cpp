/*
 * Carries out the effect command on one character. The character is looked up from element 3
 * first, and a lookup that finds nobody ends the call. The first switch resolves the elements a
 * type reads, in a fixed order. The second writes them into the character's fields, where the
 * effects then run frame by frame. The graphic types take the command's first text with control
 * codes expanded.
 */
#include <algorithm>
#include <limits>
#include <string>

#include "interpreter/character_lookup.h"
#include "interpreter/event_interpreter.h"
#include "media/control_code_expansion.h"
#include "pictures/effect_command.h"
#include "world/game_character.h"

namespace {

enum CharacterEffect : int32_t {
  flash = 0,
  shake = 1,
  tintSwing = 2,
  tintSaw = 3,
  opacityChange = 4,
  fixedCell = 5,
  altitude = 6,
  pixelMove = 7,
  animationAtRest = 8,
  graphic = 50,
  overlayGraphic = 51,
};

// Red, green and blue of elements 5-7 clamped to -100..100 and stored
// with 100 added, so 100 leaves a channel as it is.
int32_t packedColor(ResolvedArguments& values) {
  // Each channel lands in 0..200, below 256, so the three never spill into one another's byte.
  const auto channel = [&values](size_t k) { return std::clamp(values[k], -100, 100) + 100; };
  const int32_t red = channel(5);
  const int32_t green = channel(6);
  const int32_t blue = channel(7);
  // Example: red 50, green -100, blue 100 become 150, 0 and 200, giving 150 x 65536 + 0 x 256 +
  // 200 = 9830600.
  return red * 65536 + green * 256 + blue;
}

void startTint(Game_Character& character, ResolvedArguments& values, int32_t mode) {
  character.tintColor = packedColor(values);
  character.tintPeriod = values[2];
  // The phase is reset, so a tint restarted while one runs begins its cycle anew.
  character.tintPhase = 0;
  character.tintMode = mode;
}

// A full shake is two half periods; a half period near the largest number
// keeps the longest timer rather than wrapping to a shake that never runs.
void startCharacterShake(Game_Character& character, ResolvedArguments& values) {
  character.shakeAmplitudeX = values[5];
  character.shakeAmplitudeY = values[6];
  character.shakeCount = values[7];
  // A half period of zero or below becomes 1. Example: a half period of 30 gives a timer of 60.
  character.shakeHalfPeriod = std::max(1, values[2]);
  character.shakeTimer = static_cast<int32_t>(
      std::min<int64_t>(2 * int64_t{character.shakeHalfPeriod}, std::numeric_limits<int32_t>::max()));
}

// A new change starts from the opacity the running one has reached.
void startOpacityChange(Game_Character& character, ResolvedArguments& values) {
  // This must read the old target, start, timer and duration before the lines below overwrite
  // them.
  character.fadeStart =
      valueReachedSoFar(character.fadeTarget, character.fadeStart, character.fadeTimer, character.fadeDuration);
  character.fadeTarget = values[5];
  // Timer and duration both get element 2; the timer counts down against the duration.
  character.fadeTimer = character.fadeDuration = values[2];
}

std::string expandedName(const EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  return expandControlCodes(textAt(command, 0), interpreter.mapEventId, interpreter.commonEventIndex,
                            interpreter.mapId, false);
}

}  // namespace

void applyCharacterEffect(const EventInterpreter& interpreter, int32_t type, ResolvedArguments& values) {
  // The lookup uses element 3 as stored, before anything is resolved.
  Game_Character* found = findCharacterById(interpreter, values.stored(3));
  if (!found) return;
  Game_Character& character = *found;
  switch (type) {
    case flash:
    case shake:
    case tintSwing:
    // Only the color effects, opacity change and pixel move resolve elements here. The other types
    // read their values directly below.
    case tintSaw: values.resolveInOrder({2, 5, 6, 7}); break;
    case opacityChange: values.resolveInOrder({2, 5}); break;
    case pixelMove: values.resolveInOrder({5, 6}); break;
    default: break;
  }
  switch (type) {
    case flash:
      character.flashColor = packedColor(values);
      character.flashDuration = character.flashTimer = values[2];
      break;
    case shake: startCharacterShake(character, values); break;
    case tintSwing: startTint(character, values, 0); break;
    case tintSaw: startTint(character, values, 1); break;
    case opacityChange: startOpacityChange(character, values); break;
    case fixedCell: character.fixedCell = values[5]; break;
    case altitude: character.altitude = values[5]; break;
    case pixelMove: character.moveByPixels(values[5], values[6]); break;
    // The stored value is clamped, so any number below 0 counts as 0 and any above 1 as 1.
    case animationAtRest: character.animMode = std::clamp(values.stored(5), 0, 1); break;
    case graphic: setCharacterGraphic(character, expandedName(interpreter)); break;
    case overlayGraphic: setOverlayGraphic(character, expandedName(interpreter), values[5]); break;
    default: break;
  }
}
