#include "platform/sound_mixer.h"

#include <algorithm>
#include <mutex>

#include "platform/sound_voice.h"

namespace {

constexpr size_t kFirstVoiceRoom = 256;

// A removed voice or an outgrown voice list, freed by the main thread once
// the mixer has applied the command with its ticket.
struct Retired {
  uint64_t ticket = 0;
  Voice* voice = nullptr;
  std::vector<Voice*>* list = nullptr;
  MixerSource* source = nullptr;
};

struct Mixer {
  Mixer() {
    voices.reserve(kFirstVoiceRoom);
    sources.reserve(kMaxMixerSources);
  }

  // Held only to queue or to swap the queue: never while mixing.
  std::mutex queueLock;
  std::vector<VoiceCommand> queued;
  std::vector<VoiceCommand> applying;
  bool threaded = false;

  std::vector<Voice*> voices;  // owned; touched by whoever mixes
  std::vector<MixerSource*> sources;  // owned, within their reserved room
  int rate = 48000;

  // Main thread, under the queue lock: the voices there will be once every
  // command is applied, the room the mixer's list will have, and what waits
  // to be freed.
  size_t plannedVoices = 0;
  size_t plannedSources = 0;
  size_t plannedRoom = kFirstVoiceRoom;
  uint64_t lastTicket = 0;
  std::vector<Retired> retired;
  // The ticket of the last Remove or Grow the mixer applied.
  std::atomic<uint64_t> releasedTicket{0};
};

// Never destroyed: sound handles may be released by static destructors
// after everything else has gone.
Mixer& mixer() {
  static Mixer* instance = new Mixer;
  return *instance;
}

void unlinkVoice(Mixer& m, Voice* voice) {
  const size_t slot = voice->slot;
  if (slot < m.voices.size() && m.voices[slot] == voice) {
    m.voices[slot] = m.voices.back();
    m.voices[slot]->slot = slot;
    m.voices.pop_back();
  }
}

void apply(Mixer& m, const VoiceCommand& c) {
  Voice* v = c.voice;
  switch (c.type) {
    case VoiceCommandType::Add:
      // Within the room the main thread made: no allocation.
      v->slot = m.voices.size();
      m.voices.push_back(v);
      v->applyFrequency(m.rate);
      break;
    case VoiceCommandType::Remove:
      unlinkVoice(m, v);
      m.releasedTicket.store(static_cast<uint64_t>(c.value), std::memory_order_release);
      return;
    case VoiceCommandType::Grow:
      c.list->assign(m.voices.begin(), m.voices.end());
      m.voices.swap(*c.list);
      m.releasedTicket.store(static_cast<uint64_t>(c.value), std::memory_order_release);
      return;
    case VoiceCommandType::Play:
      if (c.flag) v->moveTo(0);
      else if (v->sourceDone || v->position >= v->data->frames()) v->moveTo(v->data->format.frames < 0 ? v->position : 0);
      v->looping = c.value != 0;
      v->playSerial = c.serial;
      v->sourceDone = false;
      // A voice that starts is heard at its level at once.
      if (!v->playing) {
        v->gain = v->targetGain;
        v->rampLeft = 0;
      }
      v->playing = true;
      break;
    case VoiceCommandType::Stop: v->playing = false; break;
    case VoiceCommandType::Seek: v->moveTo(c.value); break;
    case VoiceCommandType::Gain: v->setGain(c.gain, m.rate); break;
    case VoiceCommandType::Frequency:
      v->frequency = static_cast<int>(c.value);
      v->applyFrequency(m.rate);
      break;
    case VoiceCommandType::LoopStart: v->loopStart = c.value; break;
    case VoiceCommandType::LoopEnd: v->loopEnd = c.value; break;
    case VoiceCommandType::AddSource: m.sources.push_back(c.source); return;
    case VoiceCommandType::RemoveSource:
      std::erase(m.sources, c.source);
      m.releasedTicket.store(static_cast<uint64_t>(c.value), std::memory_order_release);
      return;
  }
  if (c.positionSerial != 0) {
    v->publish();
    v->status->appliedSerial.store(c.positionSerial, std::memory_order_release);
  }
}

void applyQueued(Mixer& m) {
  {
    std::lock_guard guard(m.queueLock);
    m.applying.swap(m.queued);
  }
  for (const VoiceCommand& c : m.applying) apply(m, c);
  m.applying.clear();
}

void submitLocked(Mixer& m, const VoiceCommand& command) {
  if (m.threaded) m.queued.push_back(command);
  else apply(m, command);
}

// A ticket for what the mixer will let go of with this command.
VoiceCommand retiring(Mixer& m, VoiceCommand command, Voice* voice, std::vector<Voice*>* list,
                      MixerSource* source = nullptr) {
  command.value = static_cast<int64_t>(++m.lastTicket);
  m.retired.push_back({m.lastTicket, voice, list, source});
  return command;
}

void freeReleased(Mixer& m) {
  const uint64_t released = m.releasedTicket.load(std::memory_order_acquire);
  size_t kept = 0;
  for (Retired& r : m.retired) {
    if (r.ticket <= released) {
      delete r.voice;
      delete r.list;
      delete r.source;
    } else {
      m.retired[kept++] = r;
    }
  }
  m.retired.resize(kept);
}

}  // namespace

void mixerSubmit(const VoiceCommand& command) {
  Mixer& m = mixer();
  std::lock_guard guard(m.queueLock);
  if (command.type == VoiceCommandType::Add && ++m.plannedVoices > m.plannedRoom) {
    m.plannedRoom *= 2;
    // The mixer moves its voices into this list and leaves its old one in
    // the same object, which is freed like a removed voice.
    VoiceCommand grow{VoiceCommandType::Grow, nullptr};
    grow.list = new std::vector<Voice*>();
    grow.list->reserve(m.plannedRoom);
    submitLocked(m, retiring(m, grow, nullptr, grow.list));
  }
  if (command.type == VoiceCommandType::Remove) {
    --m.plannedVoices;
    submitLocked(m, retiring(m, command, command.voice, nullptr));
  } else {
    submitLocked(m, command);
  }
  freeReleased(m);
}

bool mixerAddSource(std::unique_ptr<MixerSource> source) {
  Mixer& m = mixer();
  std::lock_guard guard(m.queueLock);
  if (!source || m.plannedSources >= kMaxMixerSources) return false;
  ++m.plannedSources;
  VoiceCommand add{VoiceCommandType::AddSource, nullptr};
  add.source = source.release();
  submitLocked(m, add);
  return true;
}

void mixerRemoveSource(MixerSource* source) {
  Mixer& m = mixer();
  std::lock_guard guard(m.queueLock);
  if (!source) return;
  --m.plannedSources;
  VoiceCommand remove{VoiceCommandType::RemoveSource, nullptr};
  remove.source = source;
  submitLocked(m, retiring(m, remove, nullptr, nullptr, source));
  freeReleased(m);
}

void mixerRender(float* out, int frames) {
  Mixer& m = mixer();
  if (m.threaded) applyQueued(m);
  while (frames > 0) {
    const int n = std::min(frames, kVoiceBlockFrames);
    std::fill(out, out + 2 * n, 0.0f);
    // A voice that ends is taken out of its slot only by Remove, so the
    // list is stable while it is walked.
    for (Voice* v : m.voices) {
      if (!v->playing) continue;
      v->render(out, n, m.rate);
      v->publish();
    }
    for (MixerSource* s : m.sources) s->render(out, n, m.rate);
    for (int i = 0; i < 2 * n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    out += 2 * n;
    frames -= n;
  }
}

int mixerRate() { return mixer().rate; }

void mixerSetRate(int hz) {
  Mixer& m = mixer();
  std::lock_guard guard(m.queueLock);
  if (m.threaded || hz <= 0) return;
  m.rate = hz;
  for (Voice* v : m.voices) v->applyFrequency(hz);
}

void mixerSetThreaded(bool threaded) {
  Mixer& m = mixer();
  if (!threaded) {
    // The thread has stopped: what it left queued applies now.
    std::lock_guard guard(m.queueLock);
    for (const VoiceCommand& c : m.queued) apply(m, c);
    m.queued.clear();
    freeReleased(m);
  }
  std::lock_guard guard(m.queueLock);
  m.threaded = threaded;
}

bool mixerThreaded() {
  Mixer& m = mixer();
  std::lock_guard guard(m.queueLock);
  return m.threaded;
}

size_t mixerVoiceCount() { return mixer().voices.size(); }

size_t mixerRetiredCount() {
  Mixer& m = mixer();
  std::lock_guard guard(m.queueLock);
  return m.retired.size();
}
