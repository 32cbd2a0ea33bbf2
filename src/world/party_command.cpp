// Command 270: the party line-up. A member is present when its character
// has a graphic, so every change here is a change of graphic names.

#include <array>
#include <cstdint>
#include <string>

#include "core/error_report.h"
#include "core/processing_location.h"
#include "core/text_helpers.h"
#include "i18n/translate.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/event_interpreter.h"
#include "state/system_state.h"
#include "state/system_variables.h"
#include "state/variable_store.h"
#include "world/game_player.h"
#include "world/world_commands.h"

namespace {

constexpr int32_t kMemberCount = 6;
constexpr int32_t kShadowVariable = 36;
constexpr int32_t kNameFromLocation = 0x100;
const std::string kNoText = "<<ERROR>>";

// Member 1 the hero, 2-6 the followers; null where the party has fewer.
Game_Character* member(int32_t k) {
  if (k == 1) return &player;
  const auto index = static_cast<size_t>(k - 2);
  // Member 4 maps to followers[2]; with only two followers it is null, and setMember on it does
  // nothing.
  return k >= 2 && index < player.followers.size() ? &player.followers[index] : nullptr;
}

std::array<std::string, kMemberCount> lineUp() {
  std::array<std::string, kMemberCount> names;
  for (int32_t k = 1; k <= kMemberCount; ++k)
    if (const Game_Character* character = member(k)) names[static_cast<size_t>(k - 1)] = character->graphicName;
  return names;
}

void setMember(int32_t k, const std::string& name) {
  if (Game_Character* character = member(k)) setCharacterGraphic(*character, name);
}

// A graphic name takes its escapes as a file path does.
std::string unescapeName(const std::string& name) { return pathFromScriptText(name); }

// Argument 3 names a string location, or a location holding the code of one.
std::string graphicName(const EventInterpreter& interpreter, int32_t option) {
  const EventCommand& command = *interpreter.currentCommand;
  if (!(option & kNameFromLocation)) return unescapeName(textAt(command, 0));
  const int32_t code = argumentAt(command, 3);
  std::string name = resolveStringArgument(interpreter, code);
  // When the string read of the code gives kNoText, the code is first resolved as a number, and
  // that result is read as a string.
  if (name == kNoText) name = resolveStringArgument(interpreter, resolveArgument(interpreter, code));
  return unescapeName(name);
}

// Reports and refuses a member number outside 1 to 6; the caller then ends the command with
// nothing changed.
bool memberNumberValid(int32_t k) {
  if (k < 1) {
    reportError(true, translateUtf8(u"キャラ操作エラー：「0」人目以下の値が指定されました"),
                translateUtf8(u"この指定は「1」人目以上でなければなりません"), formatProcessingLocation());
    return false;
  }
  if (k > kMemberCount) {
    reportError(true, translateUtf8(u"キャラ操作エラー：「7」人目以上の値が指定されました"),
                translateUtf8(u"この指定は「6」人目以下でなければなりません"), formatProcessingLocation());
    return false;
  }
  return true;
}

void resetFollowerShadows() {
  // Only the low byte of system variable 36 is kept; each follower's first shadow entry takes it,
  // and its loaded shadow number is set to -1.
  const auto shadow = static_cast<uint8_t>(readSystemVariable(variableStore, kShadowVariable) & 0xFF);
  for (Game_Character& follower : player.followers) {
    if (follower.shadowNumber.empty()) follower.shadowNumber.resize(1);
    follower.shadowNumber[0] = shadow;
    follower.loadedShadowNumber = -1;
  }
}

void closeGaps() {
  const auto names = lineUp();
  int32_t next = 1;
  for (const std::string& name : names)
    if (!name.empty()) setMember(next++, name);
  for (; next <= kMemberCount; ++next) setMember(next, "");
}

void setPartyOpacity(int16_t opacity) {
  for (int32_t k = 1; k <= kMemberCount; ++k)
    if (Game_Character* character = member(k)) character->opacity = opacity;
}

void partyWide(int32_t sub) {
  switch (sub) {
    case 0: closeGaps(); break;
    case 1:
      for (int32_t k = 1; k <= kMemberCount; ++k) setMember(k, "");
      break;
    case 2: player.gatherFollowers(); break;
    case 3:
    case 4:
      player.followersInUnison = sub == 3 ? 1 : 0;
      player.unisonStep = 0;
      break;
    case 5: setPartyOpacity(0); break;
    case 6: setPartyOpacity(255); break;
    case 7: {
      const auto names = lineUp();
      // All six slots are stored, empty ones included, so case 8 puts each member back in its own
      // place.
      systemState.followerGraphics.assign(names.begin(), names.end());
      break;
    }
    case 8: {
      const auto& stored = systemState.followerGraphics;
      for (int32_t k = 1; k <= kMemberCount; ++k)
        setMember(k, static_cast<size_t>(k - 1) < stored.size() ? stored[static_cast<size_t>(k - 1)] : "");
      break;
    }
    case 9:
    case 10: systemState.followerFlag = sub == 9 ? 1 : 0; break;
    default: break;
  }
}

}  // namespace

bool cmdParty(EventInterpreter& interpreter) {
  // Runs first on every command, whatever the operation, and even when the member number is
  // refused.
  resetFollowerShadows();
  const int32_t option = argumentAt(*interpreter.currentCommand, 1);
  const int32_t operation = option & 0xF;
  int32_t k = 0;
  // Only operations 0 to 2 take a member number, resolved from argument 2.
  if (operation <= 2) {
    k = resolveArgument(interpreter, argumentAt(*interpreter.currentCommand, 2));
    if (!memberNumberValid(k)) return true;
  }
  switch (operation) {
    case 0: setMember(k, ""); break;
    case 1: {
      const std::string name = graphicName(interpreter, option);
      const auto names = lineUp();
      // Members k+1 to 6 take the old names of members k to 5, so the old member 6 drops out; for
      // k=2, member 3 gets the old member 2's graphic.
      for (int32_t to = kMemberCount; to > k; --to) setMember(to, names[static_cast<size_t>(to - 2)]);
      setMember(k, name);
      break;
    }
    case 2: setMember(k, graphicName(interpreter, option)); break;
    case 3: {
      const std::string name = graphicName(interpreter, option);
      const auto names = lineUp();
      for (int32_t m = 1; m <= kMemberCount; ++m)
        if (names[static_cast<size_t>(m - 1)] == name) setMember(m, "");
      break;
    }
    // Bits 4 to 7 of the option pick the party-wide sub-operation.
    case 4: partyWide((option >> 4) & 0xF); break;
    default: break;
  }
  return true;
}

void registerPartyCommands() { registerCommand(270, cmdParty, CommandOutcome::result); }
