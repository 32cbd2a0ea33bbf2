/*
 * Turns an argument into a character: resolveArgument gives the number, characterRefById maps its
 * ranges to a party member or a map event, and findCharacterById hands that reference to the
 * interpreterServices lookup.
 */
#include "interpreter/character_lookup.h"

#include "interpreter/command_arguments.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/interpreter_services.h"

namespace {

constexpr int32_t kHero = -2;
constexpr int32_t kFirstFollower = -3;
constexpr int32_t kLastFollower = -7;
constexpr int32_t kRunningMapEvent = -1;

}  // namespace

bool characterRefById(const EventInterpreter& interpreter, int32_t argument, CharacterRef& who) {
  const int32_t value = resolveArgument(interpreter, argument);
  if (value <= kFirstFollower && value >= kLastFollower) {
    // -3 gives follower 1 and -7 follower 5, as 1 + (-3 - value).
    who = {true, 1 + (kFirstFollower - value)};
    return true;
  }
  if (value == kHero) {
    who = {true, 0};
    return true;
  }
  if (value == kRunningMapEvent) {
    // A mapEventId of -1 means no map event runs this script.
    if (interpreter.mapEventId == -1) return false;
    who = {false, interpreter.mapEventId};
    return true;
  }
  // The hero has five followers; lower numbers name nobody.
  if (value < 0) return false;
  who = {false, value};
  return true;
}

Game_Character* findCharacterById(const EventInterpreter& interpreter, int32_t argument) {
  CharacterRef who;
  // Null also when no findCharacter service is installed.
  if (!characterRefById(interpreter, argument, who) || !interpreterServices.findCharacter) return nullptr;
  return interpreterServices.findCharacter(who);
}
