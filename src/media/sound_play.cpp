/*
 * Turns one play request into kit and MIDI calls for the BGM, the BGS or an SE, and leaves in
 * soundManager the fade record that updateSound then walks frame by frame. playSound checks the
 * kind, clamps the fade, reports unknown items and hands over to playBgm, playBgs or playSe. A BGM
 * or BGS change moves the current handle into the fading slot, sets the new handle's target level
 * and starts it at volume 0, so the cross-fade itself happens only in the update. systemState
 * keeps what was asked for (item, file, volume, tempo), while soundManager keeps handles, levels
 * and counters. SEs wait in the playingSe queue with a delay and a group, and stopSe empties that
 * queue.
 */
#include "media/sound_play.h"

#include <algorithm>
#include <cmath>

#include "core/number_helpers.h"
#include "core/error_report.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "media/midi_player.h"
#include "media/sound_loading.h"
#include "media/sound_manager.h"
#include "media/sound_report_location.h"
#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/sound.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

// Reads field f of an item; the System Database type is the kind plus one, so BGM reads type 1,
// BGS type 2 and SE type 3, as the getDatabaseString calls below also do.
int32_t field(int kind, int32_t item, int f) { return getDatabaseInt(systemDatabase, kind + 1, item, f); }
// A stored 0 becomes the default of 100; any other value, negative ones included, passes through
// unchanged.
int32_t orHundred(int32_t value) { return value == 0 ? 100 : value; }
// The loop start of an item's sound: the item's own (ms), else the file's
// tag (samples), else the beginning.
void applyLoopStart(int kind, int32_t item, int32_t handle) {
  const int32_t ms = field(kind, item, 3);
  const auto tag = soundManager.loopStartSamples.find(handle);
  // The tag is looked up first but used only when the item's own value is 0, and a tag of 0 counts
  // as absent; the last branch sets the loop point to 0 explicitly rather than leaving the handle
  // as it was.
  if (ms != 0) kitSetSoundLoopPointMs(ms, handle);
  else if (tag != soundManager.loopStartSamples.end() && tag->second != 0) kitSetSoundLoopPointSamples(tag->second, handle);
  else kitSetSoundLoopPointMs(0, handle);
}

// Starts, replaces, restarts or stops the BGM. A change moves the current handle into
// bgmFadingHandle, takes the current level into bgmFadeOutFrom and the new target into bgmVolume,
// and sets fade+1 frames, which updateBgmFade then counts down.
void playBgm(int32_t item, int32_t fade, int32_t startMs) {
  SoundManager& m = soundManager;
  SystemState& s = systemState;
  if (item == s.bgmItem) {
    // The same item with no start position keeps playing untouched; a stop while already stopped
    // does nothing.
    if (item == -1 || startMs == 0) return;
    if (m.bgmIsMidi) {
      callMidi(getMidiPlayer().stop, 0);
      callMidi(getMidiPlayer().play, 1, m.midiListNumber, startMs, 0, 0);
    } else {
      kitStopSound(m.bgmHandle, 0);
      kitSeekSound(startMs, m.bgmHandle);
      kitPlaySound(m.bgmHandle, 3, 0);
    }
    // A restart at a position has no fade: only the displayed volume is refreshed, and bgmVolume
    // and the counters stay as they were.
    screenState.soundValues[0] = orHundred(field(kSoundBgm, item, 1));
    return;
  }

  // A change during a fade silences the sound still fading out.
  if (m.bgmFadingHandle != 0 && m.bgmFadingHandle != itemSoundHandle(kSoundBgm, item)) {
    // This is silenced and released now because bgmFadingHandle is overwritten just below, and
    // nothing would stop the old sound afterwards. It is spared when it is the new item's own
    // handle, which then goes on as the new BGM.
    kitSetSoundVolume(0, m.bgmFadingHandle);
    releaseSoundHandle(kSoundBgm, m.bgmFadingHandle);
  }
  // Going from MIDI to a sampled sound stops the MIDI player at once, with a 1 ms wait before the
  // sampled sound starts.
  if (m.previousBgmWasMidi && !m.bgmIsMidi) {
    callMidi(getMidiPlayer().stop, 0);
    kitWaitMs(1);
  }
  // updateBgmFade reads this to decide whether the outgoing sound fades through the MIDI master
  // volume or through bgmFadingHandle.
  m.previousBgmWasMidi = m.bgmIsMidi;
  m.bgmFadingHandle = m.bgmHandle;
  // playSound keeps fade below INT32_MAX, so adding 1 cannot overflow; a fade of 0 still gives 1,
  // so the total the update divides by is never 0.
  const int32_t frames = fade + 1;

  // Stop: the fade runs from the current level to 0. With no fade, the old item's handle is
  // stopped, released and forgotten in itemHandles and baseFrequency, so its next request loads it
  // afresh; with a fade, updateBgmFade lowers bgmFadingHandle and releases it at the end.
  if (item == -1) {
    m.bgmFadeOutFrom = m.bgmVolume;
    m.bgmIsMidi = false;
    m.bgmVolume = 0;
    // The bounds check keeps the itemHandles lookup within the listed BGMs; a previous item of -1
    // skips it.
    if (fade == 0 && s.bgmItem >= 0 && s.bgmItem < listedSoundCount(kSoundBgm)) {
      const int32_t h = itemSoundHandle(kSoundBgm, s.bgmItem);
      if (h != 0) {
        kitStopSound(h, 0);
        kitReleaseHandle(h);
        m.baseFrequency[h] = 0;
        m.itemHandles[kSoundBgm][s.bgmItem] = 0;
      }
    }
    s.bgmItem = -1;
    m.bgmHandle = 0;
    m.bgmFadeLeft = m.bgmFadeTotal = frames;
    m.bgmFadeInFrom = 0;
    s.bgmFile.clear();
    return;
  }

  s.bgmItem = item;
  // Items below -1 become -1 in playSound and -1 returned above, so the cast gives the item's
  // index. Items past the end of midiFlags count as flag 0, a sampled sound.
  const size_t flagAt = static_cast<size_t>(item);
  const int32_t midiFlag = flagAt < m.midiFlags.size() ? m.midiFlags[flagAt] : 0;
  if (midiFlag == 1) {
    // If the player is not ready, the request ends with bgmItem already set and the fade fields
    // left as they were.
    if (!midiPlayerReady()) return;
    const MidiPlayer& midi = getMidiPlayer();
    m.bgmIsMidi = true;
    m.bgmHandle = 0;
    m.bgmFadeOutFrom = m.bgmVolume;
    // The master volume starts at -127 before play, and updateBgmFade raises it toward
    // midiLevel(bgmVolume) over the fade.
    callMidi(midi.setMasterVolume, -127);
    m.bgmTempo = orHundred(field(kSoundBgm, item, 2));
    // Tempo percent to a rate: 100 gives 1.0 and 150 gives 1.5.
    callMidi(midi.setMasterTempo, static_cast<float>(m.bgmTempo * 0.01));
    const int32_t volume = orHundred(field(kSoundBgm, item, 1));
    // The target level is the item's volume scaled by the BGM master volume in systemState;
    // soundValues[0] and bgmVolumePlayed keep the unscaled item volume.
    m.bgmVolume = wrappingPercentOf(volume, s.bgmVolume);
    screenState.soundValues[0] = volume;
    m.bgmFadeInFrom = 0;
    m.bgmFadeLeft = m.bgmFadeTotal = frames;
    // List numbers are one-based, so item 0 plays list entry 1; the restart at a position at the
    // top reuses midiListNumber.
    m.midiListNumber = item + 1;
    callMidi(midi.play, 1, item + 1, startMs, 0, std::clamp(field(kSoundBgm, item, 3), -24, 24));
    // A target of 0 pauses at once and soundFlag records it, so updateBgmFade restarts the player
    // only when a volume comes back.
    if (m.bgmVolume == 0) callMidi(midi.pause);
    screenState.soundFlag = m.bgmVolume == 0 ? 1 : 0;
    s.bgmFile = getDatabaseString(systemDatabase, 1, item, 0);
    s.bgmVolumePlayed = volume;
    s.bgmTempoPlayed = m.bgmTempo;
    s.bgmBalancePlayed = 0;
    return;
  }
  // Flag -1 plays nothing and, unlike the MIDI path, sets no fade fields; bgmItem still names the
  // item.
  if (midiFlag == -1) return;

  m.bgmIsMidi = false;
  // The sound fading out is dropped from the cache (not released), so a
  // later request of its file loads it afresh.
  if (m.bgmFadingHandle != 0) {
    auto& cache = musicFileHandles;
    // The cache is searched by handle value, and only the first matching entry is erased.
    const auto it = std::find_if(cache.begin(), cache.end(), [&](const auto& e) { return e.second == m.bgmFadingHandle; });
    if (it != cache.end()) cache.erase(it);
  }
  // A failed load still sets the fade and the played values from the database, with the volume
  // taken raw and without the default of 100; the zero-handle check below then clears the item.
  if (!loadListedSound(kSoundBgm, item)) {
    m.bgmFadeLeft = m.bgmFadeTotal = frames;
    m.bgmVolume = field(kSoundBgm, item, 1);
    s.bgmVolumePlayed = m.bgmVolume;
    s.bgmTempoPlayed = m.bgmTempo;
    s.bgmBalancePlayed = field(kSoundBgm, item, 3);
  }
  const int32_t h = itemSoundHandle(kSoundBgm, item);
  // No handle after loading: the file name is reported with the running location and the BGM is
  // left stopped, while the outgoing sound can still fade from bgmFadeOutFrom.
  if (h == 0) {
    reportError(true, translateUtf8(u"サウンドデータを正常に読み込めませんでした"),
                getDatabaseString(systemDatabase, 1, item, 0), soundReportLocation());
    s.bgmItem = -1;
    m.bgmFadeOutFrom = m.bgmVolume;
    m.bgmVolume = 0;
    m.bgmHandle = 0;
    m.bgmFadeInFrom = 0;
    screenState.soundValues[0] = 0;
    s.bgmFile.clear();
    return;
  }

  const int32_t volume = orHundred(field(kSoundBgm, item, 1));
  m.bgmHandle = h;
  m.bgmFadeOutFrom = m.bgmVolume;
  m.bgmVolume = wrappingPercentOf(volume, s.bgmVolume);
  screenState.soundValues[0] = volume;
  m.bgmFadeInFrom = 0;
  m.bgmFadeLeft = m.bgmFadeTotal = frames;
  applyLoopStart(kSoundBgm, item, h);
  const auto end = m.loopEndSamples.find(h);
  // Only a nonzero loop-end tag is applied; without one the kit keeps its own end.
  if (end != m.loopEndSamples.end() && end->second != 0) kitSetSoundLoopEnd(end->second, h);
  const int32_t tempo = field(kSoundBgm, item, 2);
  // bgmTempo stores 100 for a tempo of 0 or less, but the frequency uses the raw tempo, and for 0
  // or less soundFrequency gives -1, the file's own rate.
  m.bgmTempo = tempo > 0 ? tempo : 100;
  kitSetSoundFrequency(soundFrequency(h, tempo), h);
  // Two items naming one cached file share the sound: the one fading out
  // simply goes on as the new BGM.
  if (h != m.bgmFadingHandle) kitSetSoundVolume(0, h);
  // With a start position the sound is seeked and played at once; without one, a shared handle
  // that is already playing is left alone, so it is neither restarted nor rewound.
  if (startMs >= 1) {
    kitSeekSound(startMs, h);
    kitPlaySound(h, 3, 0);
  } else if (h != m.bgmFadingHandle) {
    kitPlaySound(h, 3, 1);
  }
  s.bgmFile = getDatabaseString(systemDatabase, 1, item, 0);
  s.bgmVolumePlayed = volume;
  s.bgmTempoPlayed = m.bgmTempo;
  s.bgmBalancePlayed = field(kSoundBgm, item, 3);
}

// Silences and releases the BGS still fading out and clears the record, so updateBgsFade has
// nothing left to lower.
void cutFadingBgs() {
  SoundManager& m = soundManager;
  kitSetSoundVolume(0, m.bgsFadingHandle);
  releaseSoundHandle(kSoundBgs, m.bgsFadingHandle);
  m.bgsFadingHandle = 0;
}

// Follows playBgm without MIDI and without restarts: a request for the current item is ignored
// even when it has a start position.
void playBgs(int32_t item, int32_t fade, int32_t startMs) {
  SoundManager& m = soundManager;
  SystemState& s = systemState;
  if (item == s.bgsItem) return;
  // The sound fading out goes on only when it is the one asked for again.
  // The record holds one fading sound, so one that would lose its place
  // is silenced now (also for an item not loaded yet): nothing else would
  // ever stop it.
  const int32_t next = item >= 0 ? itemSoundHandle(kSoundBgs, item) : 0;
  if (m.bgsFadingHandle != 0 && m.bgsFadingHandle != next) cutFadingBgs();
  m.bgsFadingHandle = m.bgsHandle;
  const int32_t frames = fade + 1;

  if (item == -1) {
    m.bgsFadeOutFrom = m.bgsVolume;
    m.bgsVolume = 0;
    if (fade == 0 && s.bgsItem >= 0 && s.bgsItem < listedSoundCount(kSoundBgs)) {
      const int32_t h = itemSoundHandle(kSoundBgs, s.bgsItem);
      if (h != 0) {
        kitStopSound(h, 0);
        kitReleaseHandle(h);
        m.itemHandles[kSoundBgs][s.bgsItem] = 0;
      }
    }
    s.bgsItem = -1;
    m.bgsHandle = 0;
    m.bgsFadeLeft = m.bgsFadeTotal = frames;
    m.bgsFadeInFrom = 0;
    s.bgsFile.clear();
    return;
  }

  // Items below -1 reach this point, because playSound turns them into stops only for BGM; the
  // item >= 0 guards send them to the zero-handle branch, which acts as a stop.
  if (item >= 0 && !loadListedSound(kSoundBgs, item)) {
    m.bgsFadeLeft = m.bgsFadeTotal = frames;
    m.bgsVolume = field(kSoundBgs, item, 1);
    s.bgsVolumePlayed = m.bgsVolume;
    s.bgsTempoPlayed = m.bgsTempo;
    s.bgsBalancePlayed = field(kSoundBgs, item, 3);
  }
  const int32_t h = item >= 0 ? itemSoundHandle(kSoundBgs, item) : 0;
  // Nothing to play: the BGS is left stopped and soundValues[1] shows the volume last played.
  if (h == 0) {
    s.bgsItem = -1;
    m.bgsFadeOutFrom = m.bgsVolume;
    m.bgsVolume = 0;
    m.bgsHandle = 0;
    m.bgsFadeLeft = m.bgsFadeTotal = frames;
    m.bgsFadeInFrom = 0;
    screenState.soundValues[1] = s.bgsVolumePlayed;
    s.bgsFile.clear();
    return;
  }

  const int32_t volume = field(kSoundBgs, item, 1);
  s.bgsItem = item;
  m.bgsHandle = h;
  m.bgsFadeOutFrom = m.bgsVolume;
  m.bgsFadeInFrom = 0;
  // The target is kept at 1 or more, so a BGS that plays never fades toward 0.
  m.bgsVolume = std::max(1, wrappingPercentOf(orHundred(volume), s.bgsVolume));
  m.bgsFadeLeft = m.bgsFadeTotal = frames;
  screenState.soundValues[1] = orHundred(volume);
  applyLoopStart(kSoundBgs, item, h);
  const int32_t tempo = field(kSoundBgs, item, 2);
  m.bgsTempo = tempo > 0 ? tempo : 100;
  kitSetSoundFrequency(soundFrequency(h, tempo), h);
  if (startMs >= 1) {
    kitSeekSound(startMs, h);
    kitPlaySound(h, 3, 0);
  } else {
    kitPlaySound(h, 3, 1);
  }
  // The volume is set to 0 after play starts, and updateBgsFade raises it over the fade.
  kitSetSoundVolume(0, h);
  s.bgsFile = getDatabaseString(systemDatabase, 2, item, 0);
  // bgsVolumePlayed keeps the raw field, 0 included, while soundValues[1] shows it with the
  // default of 100.
  s.bgsVolumePlayed = volume;
  s.bgsTempoPlayed = m.bgsTempo;
  s.bgsBalancePlayed = field(kSoundBgs, item, 3);
}

// Queues an SE, with the fade argument as its delay, which keepUpSes counts down. A master SE
// volume of 0 or less drops every request, stops included.
void playSe(int32_t item, int32_t delay, int32_t group) {
  SoundManager& m = soundManager;
  const int32_t master = systemState.seVolume;
  if (master <= 0) return;
  if (item >= 0) loadListedSound(kSoundSe, item);
  if (item == -1) {
    // A stop with no delay stops the group at once; with a delay, a stop entry with handle -1 is
    // queued and startDueSes calls stopSe when it is due.
    if (delay == 0) stopSe(group);
    else m.playingSe.add(-1, delay, group);
    return;
  }
  // Nothing is queued without a sound to play: an empty entry would read as
  // a stop request.
  const int32_t listed = itemSoundHandle(kSoundSe, item);
  if (listed == 0) return;
  // Group 0 plays the listed handle itself, so a repeated request replays the same sound; other
  // groups play a duplicate, which stopSe and keepUpSes release. A result of -1 queues nothing.
  const int32_t h = group != 0 ? kitDuplicateSound(listed, 1) : listed;
  if (h == -1) return;
  m.playingSe.add(h, delay, group);
  const int32_t volume = field(kSoundSe, item, 1);
  // An item volume of 0 means the master volume itself; otherwise the item volume is scaled by the
  // master and kept at 1 or more, so a quiet SE is not muted.
  kitSetSoundVolume(soundLevel(volume != 0 ? std::max(1, wrappingPercentOf(volume, master)) : master), h);
  // The listed handle's base frequency also sets the duplicate's frequency.
  kitSetSoundFrequency(soundFrequency(listed, field(kSoundSe, item, 2)), h);
}

}  // namespace

// Example: volume 80 at volumeFactor 2.5 gives 200; results stay within -1..1000, so any volume
// above 400 at 2.5 gives 1000.
int soundLevel(double volume) {
  const double level = std::trunc(volume * soundManager.volumeFactor);
  return static_cast<int>(std::clamp(level, -1.0, 1000.0));
}

int soundFrequency(int32_t handle, int32_t tempo) {
  if (tempo <= 0) return -1;
  const auto base = soundManager.baseFrequency.find(handle);
  // A handle with no recorded base frequency gives 0. Example: base 44100 at tempo 150 gives
  // 66150; the product is taken in int64 and the result is capped at INT32_MAX.
  const int64_t hz = (base == soundManager.baseFrequency.end() ? 0 : int64_t{base->second}) * tempo / 100;
  return static_cast<int>(std::min<int64_t>(hz, INT32_MAX));
}

void playSound(int kind, int32_t item, int32_t fade, int32_t startMs, int32_t group) {
  if (kind < 0 || kind > 2) return;
  if (item == 65535) item = -1;
  // A fade read from a variable may be negative; -1 would make a fade of
  // no frames, which the update divides by.
  fade = std::clamp(fade, 0, INT32_MAX - 1);
  // A disabled kind plays nothing, but a BGM or BGS item of -1 or more is still recorded, so
  // systemState names what was asked for.
  if (!soundKindEnabled(kind)) {
    if (kind != kSoundSe && item >= -1) (kind == kSoundBgm ? systemState.bgmItem : systemState.bgsItem) = item;
    return;
  }
  // The sound list is prepared on the first request for an enabled kind.
  if (!soundManager.listsPrepared) prepareSoundList();
  // An item too high for its kind, or a BGM item below -1, is reported; an SE is then dropped and
  // a BGM or BGS turns into a stop.
  if (item >= soundTypeEntryCount(kind) || (kind == kSoundBgm && item < -1)) {
    reportMissingSoundItem(kind, item);
    if (kind == kSoundSe) return;
    item = -1;
  }
  switch (kind) {
    case kSoundBgm: playBgm(item, fade, startMs); break;
    case kSoundBgs: playBgs(item, fade, startMs); break;
    default: playSe(item, fade, group); break;
  }
}

// Erasing does not advance i, so the next entry moves into place. Stop entries (handle -1) are
// only erased; duplicates (group not 0) are stopped and released, and group-0 entries are only
// stopped, since their handle stays in itemHandles.
void stopSe(int32_t group) {
  SoundManager& m = soundManager;
  PlayingSe& se = m.playingSe;
  for (size_t i = 0; i < se.size();) {
    if (group != -1 && se.seGroups[i] != group) {
      ++i;
      continue;
    }
    const int32_t h = se.seHandles[i];
    if (h != -1) {
      kitStopSound(h, 0);
      if (se.seGroups[i] != 0) kitReleaseHandle(h);
    }
    se.erase(i);
  }
  // Only a stop of group 0 or -1 goes on to the listed SEs and the detached handles; the detached
  // list is then cleared without releasing them.
  if (group != 0 && group != -1) return;
  for (const auto& [item, h] : m.itemHandles[kSoundSe])
    if (h != 0) kitStopSound(h, 0);
  for (int32_t h : m.detachedSeHandles)
    if (kitIsSoundPlaying(h) == 1) kitStopSound(h, 0);
  m.detachedSeHandles.clear();
}

void playListedSe(int32_t item) {
  // Items with an empty file name are skipped. Group -1 is not 0, so the SE plays as a duplicate.
  if (item >= 0 && !getDatabaseString(systemDatabase, 3, item, 0).empty()) playSound(kSoundSe, item, 0, 0, -1);
}
