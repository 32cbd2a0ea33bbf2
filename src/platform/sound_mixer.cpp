#include "platform/sound_mixer.h"

#include <algorithm>
#include <mutex>

#include "platform/sound_voice.h"

namespace {

struct Mixer {
  // Held only to queue or to swap the queue: never while mixing.
  std::mutex queueLock;
  std::vector<VoiceCommand> queued;
  std::vector<VoiceCommand> applying;
  bool threaded = false;

  std::vector<Voice*> voices;  // owned
  int rate = 48000;
};

// Never destroyed: sound handles may be released by static destructors
// after everything else has gone.
Mixer& mixer() {
  static Mixer* instance = new Mixer;
  return *instance;
}

void removeVoice(Mixer& m, Voice* voice) {
  const size_t slot = voice->slot;
  if (slot < m.voices.size() && m.voices[slot] == voice) {
    m.voices[slot] = m.voices.back();
    m.voices[slot]->slot = slot;
    m.voices.pop_back();
  }
  delete voice;
}

void apply(Mixer& m, const VoiceCommand& c) {
  Voice* v = c.voice;
  switch (c.type) {
    case VoiceCommandType::Add:
      v->slot = m.voices.size();
      m.voices.push_back(v);
      v->applyFrequency(m.rate);
      break;
    case VoiceCommandType::Remove: removeVoice(m, v); return;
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

}  // namespace

void mixerSubmit(const VoiceCommand& command) {
  Mixer& m = mixer();
  std::lock_guard guard(m.queueLock);
  if (m.threaded) {
    m.queued.push_back(command);
  } else {
    apply(m, command);
  }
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
  }
  std::lock_guard guard(m.queueLock);
  m.threaded = threaded;
}

bool mixerThreaded() {
  Mixer& m = mixer();
  std::lock_guard guard(m.queueLock);
  return m.threaded;
}
