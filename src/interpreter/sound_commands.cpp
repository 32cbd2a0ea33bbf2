// The sound command: plays, stops, loads ahead or releases a BGM, BGS or
// SE named by its System Database item, by an item held in a value, or by
// file name. It hands everything to the sound manager and never waits.
//
// Packed settings (argument 1): bits 0-3 the operation (0 play, item -1
// stopping; 1 load ahead; 2 release; 3 release every loaded sound that is
// not playing), bits 4-7 the kind, bits 8-23 the item (65535 stops), bits
// 24-27 where the item comes from (0 those bits, 1 argument 3, 2 the file
// name in text 0). Arguments: 2 the fade (BGM, BGS) or the start delay (SE)
// in frames, 4 the start position in ms, 5 and 6 the file's volume and
// tempo percent, 7 the SE group or the file BGM's and BGS's loop start.
// Arguments an older, shorter command lacks read as 0.

#include <cstdint>
#include <string>

#include "core/embedded_blocks.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/command_families.h"
#include "media/control_code_expansion.h"
#include "media/sound_by_name.h"
#include "media/sound_loading.h"
#include "media/sound_manager.h"
#include "media/sound_play.h"
#include "state/game_state_links.h"

namespace {

enum SoundOperation : uint32_t { kPlay = 0, kLoadAhead = 1, kRelease = 2, kReleaseIdle = 3 };
enum ItemSource : uint32_t { kItemInSettings = 0, kItemInArgument = 1, kItemByFileName = 2 };

// A value read from a variable that names no item: playing and loading it
// do nothing.
constexpr int32_t kNoItem = -2;

// 0 stands for the usual 100 %.
int32_t percentOrFull(int32_t value) { return value == 0 ? 100 : value; }

// The file name as the script gives it: values filled in, every other code
// left for the file layer as written.
std::string soundFileName(const EventInterpreter& interpreter, const EventCommand& command) {
  std::string name = expandControlCodes(textAt(command, 0), interpreter.mapEventId, interpreter.commonEventIndex,
                                        runningMapId(), true);
  return restoreEscapedCodes(name);
}

bool cmdSound(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const auto settings = static_cast<uint32_t>(argumentAt(command, 1));
  const uint32_t operation = settings & 0x0F;
  const auto kind = static_cast<int>((settings >> 4) & 0x0F);
  const uint32_t source = (settings >> 24) & 0x0F;

  // An operation the layout does not name does nothing, and so does a kind
  // it does not name, except for the release that ignores the kind.
  const bool namedKind = kind <= kSoundSe;
  if (operation > kReleaseIdle || (!namedKind && operation != kReleaseIdle)) return true;

  int32_t item = -1;
  if (source == kItemInSettings) {
    item = static_cast<int32_t>((settings >> 8) & 0xFFFF);
    if (item == 0xFFFF) item = -1;
  }
  // Each argument is read once: a random-number code gives one value.
  const int32_t startMs = resolveArgument(interpreter, argumentAt(command, 4));
  const int32_t fade = resolveArgument(interpreter, argumentAt(command, 2));

  if (source == kItemInArgument) {
    item = resolveArgument(interpreter, argumentAt(command, 3));
    if (operation == kRelease && item == -1) return true;
  } else if (source == kItemByFileName && namedKind) {
    const int32_t volume = percentOrFull(resolveArgument(interpreter, argumentAt(command, 5)));
    const int32_t tempo = percentOrFull(resolveArgument(interpreter, argumentAt(command, 6)));
    const int32_t loopStartMs = kind == kSoundSe ? 0 : resolveArgument(interpreter, argumentAt(command, 7));
    const int32_t result =
        runSoundCommand(kind, fade, loopStartMs, volume, tempo, startMs, soundFileName(interpreter, command));
    if (result == kSoundNameDone) return true;
    item = result;
  }

  switch (operation) {
    case kPlay:
      if (item != kNoItem) {
        const int32_t group = kind == kSoundSe ? resolveArgument(interpreter, argumentAt(command, 7)) : 0;
        playSound(kind, item, fade, startMs, group);
      }
      break;
    case kLoadAhead:
      if (item != kNoItem) loadListedSound(kind, item);
      break;
    case kRelease: releaseListedSound(kind, item); break;
    default: releaseSounds(false); break;
  }
  return true;
}

}  // namespace

void registerSoundCommands() { registerCommand(140, cmdSound, CommandOutcome::next); }
