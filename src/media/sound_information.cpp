#include "media/sound_information.h"

#include <algorithm>
#include <cstring>

#include "media/midi_player.h"
#include "media/sound_manager.h"
#include "platform/sound.h"
#include "state/system_state.h"

namespace {

int32_t currentItem(int kind) { return kind == kSoundBgm ? systemState.bgmItem : systemState.bgsItem; }

// A listed item, or -1 for a temporary slot (a sound named by file).
int32_t listedItem(int kind) {
  const int32_t item = currentItem(kind);
  return item < listedSoundCount(kind) ? item : -1;
}

// Milliseconds from the kit, whose failure (-1) means no sound.
int32_t kitMs(int64_t ms) { return static_cast<int32_t>(std::clamp<int64_t>(ms, 0, INT32_MAX)); }

int32_t handleOfCurrent(int kind) {
  const int32_t item = currentItem(kind);
  return item < 0 ? 0 : itemSoundHandle(kind, item);
}

// A signed 32-bit value at `offset` of a record the MIDI player fills. The
// record starts zeroed, so a player without entry points reads 0.
template <size_t Size, typename Fill>
int32_t midiRecordValue(size_t offset, Fill fill) {
  uint8_t record[Size] = {};
  fill(record, static_cast<int32_t>(Size));
  int32_t value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

int32_t position(int kind) {
  if (kind == kSoundBgm && soundManager.bgmIsMidi)
    return midiRecordValue<20>(8, [](void* r, int32_t size) { callMidi(getMidiPlayer().getPlayerStatus, r, size); });
  const int32_t handle = handleOfCurrent(kind);
  return handle == 0 ? 0 : kitMs(kitGetSoundPosition(handle));
}

int32_t length(int kind) {
  if (kind == kSoundBgm && soundManager.bgmIsMidi)
    return midiRecordValue<36>(4, [](void* r, int32_t size) {
      callMidi(getMidiPlayer().getSmfInformation, r, size, soundManager.midiListNumber);
    });
  const int32_t handle = handleOfCurrent(kind);
  return handle == 0 ? 0 : kitMs(kitGetSoundLength(handle));
}

}  // namespace

int32_t readSoundInformation(int32_t item) {
  switch (item) {
    case kBgmItemInfo: return listedItem(kSoundBgm);
    case kBgsItemInfo: return listedItem(kSoundBgs);
    case kBgmPositionInfo: return position(kSoundBgm);
    case kBgsPositionInfo: return position(kSoundBgs);
    case kBgmLengthInfo: return length(kSoundBgm);
    case kBgsLengthInfo: return length(kSoundBgs);
    default: return 0;
  }
}
