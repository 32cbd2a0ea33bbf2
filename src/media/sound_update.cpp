// The sound manager's frame: fades move one frame on, due SEs start and
// finished ones are removed.

#include <algorithm>
#include <cmath>

#include "core/screen_geometry.h"
#include "data/game_basic_data.h"
#include "media/midi_player.h"
#include "media/sound_manager.h"
#include "media/sound_play.h"
#include "platform/handles.h"
#include "platform/sound.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

bool oldData() { return gameBasicData.dataVersion() <= 210; }

// The MIDI player's level for a volume: 0 is full, more negative quieter,
// bent so that low volumes do not vanish too early.
int32_t shapedMidiLevel(double raw) {
  int32_t a = static_cast<int32_t>(std::trunc(raw));
  if (oldData()) {
    if (a <= 0) a /= 2;
  } else if (a < -110) {
    a -= (a + 110) / 2;
  }
  return a;
}
int32_t midiLevel(double volume) { return shapedMidiLevel((volume - 110) * 1.27); }

int32_t midiFadeOutLevel(int32_t left, int32_t total) {
  const SoundManager& m = soundManager;
  return shapedMidiLevel((m.bgmFadeOutFrom - 110) * 1.27 - static_cast<double>(total - left) * 127 / total);
}

void fadeOutMidi(int32_t left, int32_t total) {
  callMidi(getMidiPlayer().setMasterVolume, midiFadeOutLevel(left, total));
  if (left == 0) callMidi(getMidiPlayer().stop, 0);
}

void setLevel(double volume, int32_t handle) { kitSetSoundVolume(soundLevel(volume), handle); }

int32_t nextFadeLeft(int32_t left) { return left <= 0 ? -1 : std::max(0, left - frameUnit); }

void updateBgmFade() {
  SoundManager& m = soundManager;
  const int32_t left = m.bgmFadeLeft;
  // Fades are made at least one frame long; a total of 0 could only come
  // from a damaged record, and is read as one frame.
  const int32_t total = std::max(1, m.bgmFadeTotal);
  const double share = static_cast<double>(left) / total;
  if (systemState.bgmItem == -1) {
    if (m.previousBgmWasMidi) {
      fadeOutMidi(left, total);
    } else if (m.bgmFadingHandle != 0) {
      setLevel(std::trunc(share * m.bgmFadeOutFrom), m.bgmFadingHandle);
      if (left == 0) kitStopSound(m.bgmFadingHandle, 0);
    }
  } else {
    if (m.previousBgmWasMidi && !m.bgmIsMidi) fadeOutMidi(left, total);
    if (!m.previousBgmWasMidi) {
      if (m.bgmFadingHandle == m.bgmHandle) m.bgmFadingHandle = 0;
      else if (m.bgmFadingHandle != 0) setLevel(std::trunc(share * m.bgmFadeOutFrom), m.bgmFadingHandle);
    }
    const int64_t fadeIn = int64_t{m.bgmFadeInFrom} * left / total;
    if (m.bgmIsMidi) {
      if ((m.bgmVolume == 0 || systemState.bgmVolume == 0) && left == 0) {
        if (screenState.soundFlag == 0) {
          callMidi(getMidiPlayer().pause);
          screenState.soundFlag = 1;
        }
      } else {
        if (screenState.soundFlag != 0 && m.bgmVolume != 0) {
          callMidi(getMidiPlayer().restart);
          screenState.soundFlag = 0;
        }
        callMidi(getMidiPlayer().setMasterVolume,
                 midiLevel(static_cast<double>(total - left) / total * m.bgmVolume + static_cast<double>(fadeIn)));
      }
    } else if (m.bgmHandle != 0) {
      setLevel(std::trunc(static_cast<double>(total - left) / total * m.bgmVolume) + static_cast<double>(fadeIn),
               m.bgmHandle);
    }
  }
  if (left == 0 && m.bgmFadingHandle != 0) {
    releaseSoundHandle(kSoundBgm, m.bgmFadingHandle);
    m.bgmFadingHandle = 0;
  }
  m.bgmFadeLeft = nextFadeLeft(left);
}

void updateBgsFade() {
  SoundManager& m = soundManager;
  const int32_t left = m.bgsFadeLeft;
  const int32_t total = std::max(1, m.bgsFadeTotal);
  if (m.bgsFadingHandle == m.bgsHandle) m.bgsFadingHandle = 0;
  if (m.bgsFadingHandle != 0)
    setLevel(std::trunc(static_cast<double>(left) / total * m.bgsFadeOutFrom), m.bgsFadingHandle);
  if (m.bgsHandle != 0)
    setLevel(std::trunc(static_cast<double>(total - left) / total * m.bgsVolume +
                        static_cast<double>(int64_t{m.bgsFadeInFrom} * left) / total),
             m.bgsHandle);
  if (left == 0) {
    releaseSoundHandle(kSoundBgs, m.bgsFadingHandle);
    m.bgsFadingHandle = 0;
  }
  m.bgsFadeLeft = nextFadeLeft(left);
}

// Starts the due SEs in list order; returns the entry a stop request ended
// the pass at (the size when none did). Due entries from there on wait for
// the next frame.
size_t startDueSes() {
  PlayingSe& se = soundManager.playingSe;
  for (size_t i = 0; i < se.size(); ++i) {
    if (se.seDelays[i] != 0) continue;
    if (se.seHandles[i] == -1) {
      const int32_t group = se.seGroups[i];
      // Count the entries before this one that stopSe leaves in place.
      size_t kept = 0;
      for (size_t j = 0; j < i; ++j) kept += group != -1 && se.seGroups[j] != group;
      stopSe(group);
      return kept;
    }
    kitPlaySound(se.seHandles[i], 1, 1);
  }
  return se.size();
}

void keepUpSes(size_t waitingFrom) {
  PlayingSe& se = soundManager.playingSe;
  for (size_t i = 0; i < se.size();) {
    const int32_t h = se.seHandles[i];
    if (se.seDelays[i] == -1 && kitIsSoundPlaying(h) != 1) {
      const int32_t group = se.seGroups[i];
      se.erase(i);
      if (waitingFrom > i) --waitingFrom;
      // A duplicate goes; the listed sound is unloaded and loads again on
      // its next request.
      if (group != 0) kitReleaseHandle(h);
      else releaseSoundHandle(kSoundSe, h);
      continue;
    }
    int32_t& delay = se.seDelays[i];
    if (delay == 0 && i >= waitingFrom) {
      // Due, but the pass ended before it: it starts next frame.
    } else {
      delay = delay <= 0 ? -1 : std::max(0, delay - frameUnit);
    }
    ++i;
  }
}

}  // namespace

void updateSound() {
  SoundManager& m = soundManager;
  m.volumeFactor = oldData() ? 1.0 : 2.5;
  if (m.bgmFadeLeft != -1) updateBgmFade();
  if (m.bgsFadeLeft != -1) updateBgsFade();
  keepUpSes(startDueSes());
}
