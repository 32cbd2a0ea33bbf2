/*
 * Applies the sound system variables to the live BGM and BGS fade record in soundManager, so that
 * updateSound moves the level on over its next frames; tempo changes go straight to the kit or the
 * MIDI player.
 */
#include "media/sound_variables.h"

#include "core/number_helpers.h"
#include "media/midi_player.h"
#include "media/sound_manager.h"
#include "media/sound_play.h"
#include "platform/sound.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

// References into soundManager, so writing through a Fade changes the BGM or BGS record itself;
// fadeOf picks which one by kind.
struct Fade {
  int32_t& left;
  int32_t& total;
  int32_t& fadeInFrom;
  int32_t& volume;
};

Fade fadeOf(int kind) {
  SoundManager& m = soundManager;
  if (kind == kSoundBgm) return {m.bgmFadeLeft, m.bgmFadeTotal, m.bgmFadeInFrom, m.bgmVolume};
  return {m.bgsFadeLeft, m.bgsFadeTotal, m.bgsFadeInFrom, m.bgsVolume};
}

}  // namespace

void setPlayingSoundVolume(int kind, int32_t percent) {
  if (kind != kSoundBgm && kind != kSoundBgs) return;
  Fade f = fadeOf(kind);
  // With no fade running (left below 0), a 3-frame glide starts from the current target to the new
  // one; a running fade keeps its counters and only gets new end points.
  if (f.left < 0) f.left = f.total = 3;
  f.fadeInFrom = f.volume;
  f.volume = wrappingPercentOf(percent, kind == kSoundBgm ? systemState.bgmVolume : systemState.bgsVolume);
}

void setMasterSoundVolume(int kind, int32_t percent) {
  if (kind != kSoundBgm && kind != kSoundBgs) return;
  Fade f = fadeOf(kind);
  // With no fade running, left 0 of total 1 makes the next update apply the full new volume at
  // once, since its share is (1-0)/1 and the fade-in term is 0.
  if (f.left < 0) {
    f.total = 1;
    f.left = 0;
  }
  f.volume = wrappingPercentOf(percent, screenState.soundValues[static_cast<size_t>(kind)]);
}

int32_t playingSoundTempo(int kind) {
  if (kind == kSoundBgm) return soundManager.bgmTempo;
  if (kind == kSoundBgs) return soundManager.bgsTempo;
  return 100;
}

void setPlayingSoundTempo(int kind, int32_t percent) {
  SoundManager& m = soundManager;
  if (kind == kSoundBgm) {
    m.bgmTempo = percent;
    // MIDI takes the tempo as a rate (percent × 0.01); a sampled BGM takes a frequency, which
    // soundFrequency gives as -1 for a tempo of 0 or less.
    if (m.bgmIsMidi) callMidi(getMidiPlayer().setMasterTempo, static_cast<float>(percent * 0.01));
    else if (m.bgmHandle != 0) kitSetSoundFrequency(soundFrequency(m.bgmHandle, percent), m.bgmHandle);
  } else if (kind == kSoundBgs) {
    m.bgsTempo = percent;
    if (m.bgsHandle != 0) kitSetSoundFrequency(soundFrequency(m.bgsHandle, percent), m.bgsHandle);
  }
}
