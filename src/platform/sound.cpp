/*
 * Maps kit sound handles to KitSound objects, each owning one mixer voice over SoundData that
 * duplicates share. Loading decodes the bytes through a SoundDecoder, either fully into float PCM
 * (storage type 0) or by keeping the encoded bytes to decode while playing. It then applies loop
 * points from the file or a loop file and registers the sound as a handle. Setters keep their own
 * copy of each value for the getters and send a VoiceCommand to the mixer, which answers through
 * the shared VoiceStatus; its serials tell whether a play ended and whether a seek has landed.
 */
#include "platform/sound.h"

#include <algorithm>
#include <cmath>

#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/sound_mixer.h"
#include "platform/sound_voice.h"
#include "platform/window.h"

namespace {

// A sound decoded into memory may hold at most this many samples
// (about 64 minutes of 48 kHz stereo); a file claiming more is refused
// rather than exhausting memory.
constexpr size_t kMaxDecodedSamples = size_t{1} << 28;

// Load options kept between calls. storageType and ignoreLoopInfo are read at each load, so
// changing them affects only later loads; log, when set, receives one line per changing call.
struct Settings {
  int storageType = 0;
  bool ignoreLoopInfo = false;
  KitLoopFileReader loopFileReader = nullptr;
  std::vector<std::string>* log = nullptr;
};

Settings& settings() {
  static Settings s;
  return s;
}

// A sound handle's object. Its copies of level, frequency and loop points answer the getters
// without asking the mixer, while status is shared with the voice and read here.
struct KitSound : KitObject {
  std::shared_ptr<const SoundData> data;
  std::shared_ptr<VoiceStatus> status = std::make_shared<VoiceStatus>();
  Voice* voice = nullptr;
  int level = 255;
  int frequency = 0;
  int64_t loopStart = 0;
  int64_t loopEnd = 0;
  bool playing = false;
  // kitIsSoundPlaying counts the sound as ended only when status->endedPlay equals this serial, so
  // an end reported for an earlier play does not stop a newer one.
  uint32_t playSerial = 0;
  // Commands that move the position are numbered; until the mixer has
  // applied the last one, the position is the one that command set.
  uint32_t positionSerial = 0;
  int64_t pendingPosition = 0;

  // Starts at the file's own rate and submits the voice's Add before any other command about it
  // can be submitted.
  explicit KitSound(std::shared_ptr<const SoundData> d) : data(std::move(d)) {
    frequency = data->format.sampleRate;
    voice = createVoice(data, status);
    mixerSubmit({VoiceCommandType::Add, voice});
  }
  // Removal is submitted to the mixer like any other command rather than done here.
  ~KitSound() override { mixerSubmit({VoiceCommandType::Remove, voice}); }

  int64_t rate() const { return data->format.sampleRate; }
  int64_t msToFrames(int64_t ms) const {
    // Clamping to INT64_MAX / 384000 keeps ms * rate inside int64 for any rate up to 384000, and
    // negative times become 0. At 44100 Hz, 1500 ms gives 1500 * 44100 / 1000 = 66150 frames.
    ms = std::clamp<int64_t>(ms, 0, INT64_MAX / 384000);
    return ms * rate() / 1000;
  }
  // Truncates: 66150 frames at 44100 Hz give 1500 ms, and 66149 give 1499.
  int64_t framesToMs(int64_t frames) const { return frames * 1000 / rate(); }
  // A seek lands in [0, frames] when the length is known; a negative frame count leaves the upper
  // end open. The target is remembered and numbered, so reads report it until the mixer applies
  // it.
  void moveTo(int64_t frame) {
    pendingPosition = std::max<int64_t>(frame, 0);
    if (data->format.frames >= 0) pendingPosition = std::min(pendingPosition, data->format.frames);
    VoiceCommand c{VoiceCommandType::Seek, voice, pendingPosition};
    c.positionSerial = ++positionSerial;
    mixerSubmit(c);
  }
};

KitSound* soundOf(int32_t handle) { return kitHandleAs<KitSound>(handle, KitHandleType::Sound); }

void record(const std::string& line) {
  if (settings().log) settings().log->push_back(line);
}
void record(const char* what, int32_t handle, int64_t a) { record(std::string(what) + " " + std::to_string(handle) + " " + std::to_string(a)); }

// A loopFileStart below 0 means no loop file applies; otherwise its start and end replace the
// file's own points. Returns -1 when no decoder accepts the bytes, when decoding yields no frames
// or more than kMaxDecodedSamples, or when no handle can be made.
int32_t makeSound(SoundBytes bytes, int storageType, bool heedLoopInfo, int64_t loopFileStart, int64_t loopFileEnd) {
  std::unique_ptr<SoundDecoder> decoder = openSoundDecoder(bytes);
  if (!decoder) return -1;
  auto data = std::make_shared<SoundData>();
  data->format = decoder->format();
  if (storageType == 0) {
    // Held decoded. Read to the real end, whatever the header claims.
    const size_t channels = static_cast<size_t>(data->format.channels);
    // Room for 4096 frames of every channel: read counts frames, so got frames fill got * channels
    // floats.
    std::vector<float> chunk(4096 * channels);
    for (;;) {
      const int64_t got = decoder->read(chunk.data(), 4096);
      if (got <= 0) break;
      if (data->pcm.size() + static_cast<size_t>(got) * channels > kMaxDecodedSamples) return -1;
      data->pcm.insert(data->pcm.end(), chunk.begin(), chunk.begin() + got * static_cast<int64_t>(channels));
    }
    // The length comes from what was decoded rather than from the header.
    data->format.frames = static_cast<int64_t>(data->pcm.size() / channels);
    if (data->format.frames == 0) return -1;
  } else {
    // Streamed data keeps the encoded bytes shared with the caller, and its frame count stays as
    // the decoder's format gave it.
    data->streamed = true;
    data->bytes = std::move(bytes);
  }
  if (!heedLoopInfo) {
    data->format.loopStart = data->format.loopEnd = -1;
  } else if (loopFileStart >= 0) {
    data->format.loopStart = loopFileStart;
    data->format.loopEnd = loopFileEnd;
  }
  auto sound = std::make_unique<KitSound>(std::move(data));
  // The reference is taken before the unique_ptr passes to the handle table; moving the pointer
  // leaves the heap object in place, so s stays usable.
  KitSound& s = *sound;
  const int32_t handle = kitNewHandle(KitHandleType::Sound, std::move(sound));
  if (handle == -1) return -1;
  // Only points above 0 are stored and sent to the voice; -1 (none) and 0 leave loopStart and
  // loopEnd at their initial 0.
  if (s.data->format.loopStart > 0) {
    s.loopStart = s.data->format.loopStart;
    mixerSubmit({VoiceCommandType::LoopStart, s.voice, s.loopStart});
  }
  if (s.data->format.loopEnd > 0) {
    s.loopEnd = s.data->format.loopEnd;
    mixerSubmit({VoiceCommandType::LoopEnd, s.voice, s.loopEnd});
  }
  return handle;
}

}  // namespace

int kitSetSoundStorageType(int type) {
  // Types 1, 2 and 3 all stream; only 0 decodes at load.
  if (type < 0 || type > 3) return -1;
  settings().storageType = type;
  return 0;
}
int kitGetSoundStorageType() { return settings().storageType; }

int kitIgnoreSoundLoopInfo(int ignore) {
  settings().ignoreLoopInfo = ignore != 0;
  return 0;
}

KitLoopFileReader kitSetLoopFileReader(KitLoopFileReader reader) {
  const KitLoopFileReader previous = settings().loopFileReader;
  settings().loopFileReader = reader;
  return previous;
}

int32_t kitLoadSoundFromMemory(const void* bytes, size_t size, int, int) {
  if (bytes == nullptr || size == 0) return -1;
  const auto* b = static_cast<const uint8_t*>(bytes);
  // The bytes are copied once into a shared vector, then loaded as shared bytes.
  return kitLoadSoundFromBytes(std::make_shared<const std::vector<uint8_t>>(b, b + size));
}

int32_t kitLoadSoundFromBytes(std::shared_ptr<const std::vector<uint8_t>> bytes) {
  if (!bytes || bytes->empty()) return -1;
  const auto size = static_cast<int64_t>(bytes->size());
  // Passing -1, -1 means no loop file for these bytes.
  const int32_t handle = makeSound(std::move(bytes), settings().storageType, !settings().ignoreLoopInfo, -1, -1);
  record("load", handle, size);
  return handle;
}

int32_t kitLoadBgm(const std::string& path) {
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  if (!kitReadGraphicsFile(path, *bytes) || bytes->empty()) return -1;
  const Settings& s = settings();
  int storage = s.storageType;
  int64_t start = -1, end = -1;
  // The probe decoder is opened only to learn whether the file sets its own loopStart, and is
  // dropped afterwards.
  if (!s.ignoreLoopInfo && s.loopFileReader) {
    // Loop points in the file itself come first; the loop file only fills in
    // for a file without them.
    std::unique_ptr<SoundDecoder> probe = openSoundDecoder(bytes);
    if (probe && probe->format().loopStart < 0 && s.loopFileReader(path, start, end)) {
      // Loop points from a loop file turn a decoded-at-load sound (type 0) into a streamed one
      // (type 2); any other storage type stays.
      if (storage == 0) storage = 2;
    } else {
      // The reader may have written start and end before failing, and a file with its own points
      // ignores the loop file; -1 makes makeSound keep the file's points.
      start = end = -1;
    }
  }
  return makeSound(std::move(bytes), storage, !s.ignoreLoopInfo, start, end);
}

int32_t kitDuplicateSound(int32_t sound, int) {
  KitSound* original = soundOf(sound);
  if (!original) return -1;
  // The copy shares original->data, so samples or file bytes are not duplicated, but it gets its
  // own voice and status. Each copied setting is sent to the new voice.
  auto copy = std::make_unique<KitSound>(original->data);
  KitSound& c = *copy;
  const int32_t handle = kitNewHandle(KitHandleType::Sound, std::move(copy));
  if (handle == -1) return -1;
  c.level = original->level;
  c.frequency = original->frequency;
  c.loopStart = original->loopStart;
  c.loopEnd = original->loopEnd;
  mixerSubmit({VoiceCommandType::Gain, c.voice, 0, kitSoundGain(c.level)});
  mixerSubmit({VoiceCommandType::Frequency, c.voice, c.frequency});
  mixerSubmit({VoiceCommandType::LoopStart, c.voice, c.loopStart});
  mixerSubmit({VoiceCommandType::LoopEnd, c.voice, c.loopEnd});
  record("duplicate", sound, handle);
  return handle;
}

int kitPlaySound(int32_t sound, int type, int fromTop) {
  KitSound* s = soundOf(sound);
  record("play " + std::to_string(sound) + " " + std::to_string(type) + " " + std::to_string(fromTop));
  if (!s) return -1;
  // Argument 1 makes the voice loop; types 0 and 1 play once.
  VoiceCommand c{VoiceCommandType::Play, s->voice, type == 3 ? 1 : 0};
  c.serial = ++s->playSerial;
  c.flag = fromTop != 0;
  // Playing from the top sets the reported position to 0 at once and numbers that change, so a
  // read before the mixer runs gives 0 rather than the old position.
  if (c.flag) {
    s->pendingPosition = 0;
    c.positionSerial = ++s->positionSerial;
  }
  s->playing = true;
  mixerSubmit(c);
  return 0;
}

int kitStopSound(int32_t sound, int) {
  KitSound* s = soundOf(sound);
  record("stop", sound, 0);
  if (!s) return -1;
  s->playing = false;
  mixerSubmit({VoiceCommandType::Stop, s->voice});
  return 0;
}

int kitIsSoundPlaying(int32_t sound) {
  KitSound* s = soundOf(sound);
  if (!s) return -1;
  // Playing only between a play and either a stop or the mixer reporting that this very play
  // ended.
  return s->playing && s->status->endedPlay.load(std::memory_order_acquire) != s->playSerial ? 1 : 0;
}

int kitSetSoundVolume(int level, int32_t sound) {
  KitSound* s = soundOf(sound);
  record("volume", sound, level);
  if (!s) return -1;
  s->level = std::clamp(level, 0, 255);
  mixerSubmit({VoiceCommandType::Gain, s->voice, 0, kitSoundGain(s->level)});
  return 0;
}

int kitGetSoundVolume(int32_t sound) {
  KitSound* s = soundOf(sound);
  return s ? s->level : -1;
}

int kitSetSoundFrequency(int hz, int32_t sound) {
  KitSound* s = soundOf(sound);
  record("frequency", sound, hz);
  if (!s) return -1;
  // 0 or less goes back to the file's own rate; anything else is capped at mixerRate() *
  // kMaxFrequencyRatio as it stands at this call.
  s->frequency = hz <= 0 ? s->data->format.sampleRate : std::min(hz, mixerRate() * kMaxFrequencyRatio);
  mixerSubmit({VoiceCommandType::Frequency, s->voice, s->frequency});
  return 0;
}

int kitGetSoundFrequency(int32_t sound) {
  KitSound* s = soundOf(sound);
  return s ? s->frequency : -1;
}

int kitSetSoundLoopPointSamples(int64_t sample, int32_t sound) {
  KitSound* s = soundOf(sound);
  record("loopstart", sound, sample);
  if (!s) return -1;
  // Negative points become 0 before being stored and sent.
  s->loopStart = std::max<int64_t>(0, sample);
  mixerSubmit({VoiceCommandType::LoopStart, s->voice, s->loopStart});
  return 0;
}

int kitSetSoundLoopPointMs(int64_t ms, int32_t sound) {
  KitSound* s = soundOf(sound);
  if (!s) return -1;
  return kitSetSoundLoopPointSamples(s->msToFrames(ms), sound);
}

int kitSetSoundLoopEnd(int64_t sample, int32_t sound) {
  KitSound* s = soundOf(sound);
  record("loopend", sound, sample);
  if (!s) return -1;
  s->loopEnd = std::max<int64_t>(0, sample);
  mixerSubmit({VoiceCommandType::LoopEnd, s->voice, s->loopEnd});
  return 0;
}

int64_t kitGetSoundLoopPointSamples(int32_t sound) {
  KitSound* s = soundOf(sound);
  return s ? s->loopStart : -1;
}

int64_t kitGetSoundLoopEndSamples(int32_t sound) {
  KitSound* s = soundOf(sound);
  return s ? s->loopEnd : -1;
}

int kitSeekSoundSamples(int64_t sample, int32_t sound) {
  KitSound* s = soundOf(sound);
  record("seek", sound, sample);
  if (!s) return -1;
  s->moveTo(sample);
  return 0;
}

int kitSeekSound(int64_t ms, int32_t sound) {
  KitSound* s = soundOf(sound);
  if (!s) return -1;
  return kitSeekSoundSamples(s->msToFrames(ms), sound);
}

int64_t kitGetSoundPositionSamples(int32_t sound) {
  KitSound* s = soundOf(sound);
  if (!s) return -1;
  // Until the mixer has applied the latest seek or play from the top, the voice's position is
  // still the old one, so the requested position is returned instead.
  if (s->status->appliedSerial.load(std::memory_order_acquire) != s->positionSerial) return s->pendingPosition;
  return s->status->position.load(std::memory_order_relaxed);
}

int64_t kitGetSoundPosition(int32_t sound) {
  KitSound* s = soundOf(sound);
  // Derived from the sample position, so it too reports a pending seek, in ms at the file's rate.
  return s ? s->framesToMs(kitGetSoundPositionSamples(sound)) : -1;
}

int64_t kitGetSoundLengthSamples(int32_t sound) {
  KitSound* s = soundOf(sound);
  return s ? s->data->frames() : -1;
}

int64_t kitGetSoundLength(int32_t sound) {
  KitSound* s = soundOf(sound);
  return s ? s->framesToMs(s->data->frames()) : -1;
}

int kitDeleteAllSounds(int) {
  record("deleteall", 0, 0);
  kitReleaseAllHandles(KitHandleType::Sound);
  return 0;
}

int kitGetSoundCount() { return kitCountHandles(KitHandleType::Sound); }

// The gain is the square of the level's fraction. New curve: level 128 gives 128/255 ≈ 0.502,
// squared ≈ 0.252. Old curve: level 50 gives 0.5, squared 0.25, and any level from 100 up gives 1.
float kitSoundGain(int level) {
  level = std::clamp(level, 0, 255);
  // The old curve counts its level in percent of full, as the games made
  // for it hand over 0..100.
  const float x = kitUseOldVolumeCurveSetting() ? std::min(level, 100) / 100.0f : level / 255.0f;
  return x * x;
}

int kitMixSound(float* out, int frames) {
  // Mixing by hand is refused while the mixer runs on its own thread; frames stereo frames fill 2
  // * frames floats of out.
  if (mixerThreaded() || frames < 0) return -1;
  mixerRender(out, frames);
  return frames;
}

int kitSetSoundMixRate(int hz) {
  // Accepted rates run from 8000 to kMaxSoundRate inclusive.
  if (mixerThreaded() || hz < 8000 || hz > kMaxSoundRate) return -1;
  mixerSetRate(hz);
  return 0;
}

int kitGetSoundMixRate() { return mixerRate(); }

// Recording appends to the caller's vector, and record() checks it for null on each call.
void kitRecordSoundCalls(std::vector<std::string>* log) { settings().log = log; }
