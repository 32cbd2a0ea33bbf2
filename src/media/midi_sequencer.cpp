#include "media/midi_sequencer.h"

#include <algorithm>
#include <cmath>

#include "platform/sound_voice.h"

namespace {

// Drums (the tenth channel) keep their keys: each key is another instrument.
constexpr int kDrumChannel = 9;

}  // namespace

namespace {

std::shared_ptr<MidiSynthSlot> readySlot(std::unique_ptr<KitSynth> synth) {
  auto slot = std::make_shared<MidiSynthSlot>();
  slot->owned = std::move(synth);
  slot->ready.store(slot->owned.get(), std::memory_order_release);
  return slot;
}

}  // namespace

MidiSequencer::MidiSequencer(std::unique_ptr<KitSynth> synth) : MidiSequencer(readySlot(std::move(synth))) {}

MidiSequencer::MidiSequencer(std::shared_ptr<MidiSynthSlot> slot)
    : slot_(std::move(slot)), scratch_(static_cast<size_t>(kVoiceBlockFrames) * 2) {}

void MidiSequencer::post(const MidiRequest& request) {
  std::lock_guard guard(lock_);
  posted_ = request;
  newPost_ = true;
}

void MidiSequencer::takeRequest() {
  // Never waits: a request that is being written arrives next block.
  std::unique_lock guard(lock_, std::try_to_lock);
  if (!guard.owns_lock() || !newPost_) return;
  // The main thread keeps every song it posts alive until the mixer has let
  // go of it, so this copy never frees one here.
  now_ = posted_;
  newPost_ = false;
  guard.unlock();

  if (!now_.playing || !now_.song) {
    if (sounding_) synth_->silenceAll();
    sounding_ = false;
    return;
  }
  if (now_.playSerial != startedSerial_) {
    startedSerial_ = now_.playSerial;
    startAt(now_.song->lengthUs > 0 ? now_.startUs % now_.song->lengthUs : 0);
    // A new song is heard at its level at once, like a voice that starts.
    gain_ = now_.gain;
    sounding_ = true;
  }
  taken_.store(now_.playSerial, std::memory_order_release);
}

// Channel settings before `us` are sent without their notes, so a song that
// starts in the middle sounds as it would have there.
void MidiSequencer::startAt(int64_t us) {
  synth_->resetChannels();
  const std::vector<MidiEvent>& events = now_.song->events;
  next_ = 0;
  for (; next_ < events.size() && events[next_].timeUs < us; ++next_) {
    const uint8_t kind = events[next_].status & 0xF0;
    if (kind != 0x80 && kind != 0x90 && kind != 0xA0) dispatch(events[next_]);
  }
  atUs_ = static_cast<double>(us);
  position_.store(us, std::memory_order_release);
}

void MidiSequencer::dispatch(const MidiEvent& e) {
  const uint8_t kind = e.status & 0xF0;
  int data1 = e.data1;
  if ((kind == 0x80 || kind == 0x90 || kind == 0xA0) && (e.status & 0x0F) != kDrumChannel) {
    data1 += now_.key;
    // A key shifted off the keyboard has no note to play.
    if (data1 < 0 || data1 > 127) return;
  }
  synth_->send(e.status, data1, e.data2);
}

void MidiSequencer::renderSynth(float* bus, int frames, float fromGain, float toGain, int total, int done) {
  synth_->render(scratch_.data(), frames);
  const float step = (toGain - fromGain) / static_cast<float>(total);
  for (int i = 0; i < frames; ++i) {
    const float g = fromGain + step * static_cast<float>(done + i);
    bus[2 * i] += scratch_[2 * i] * g;
    bus[2 * i + 1] += scratch_[2 * i + 1] * g;
  }
}

void MidiSequencer::render(float* bus, int frames, int rate) {
  if (!synth_) {
    // The song waits, untaken, for the font.
    synth_ = slot_->ready.load(std::memory_order_acquire);
    if (!synth_) return;
  }
  takeRequest();
  if (!sounding_ || now_.paused || !now_.song) return;
  const MidiSong& song = *now_.song;
  const std::vector<MidiEvent>& events = song.events;
  const double usPerFrame = 1e6 / rate * std::max(0.0f, now_.tempo);
  const float fromGain = gain_;
  const float toGain = now_.gain;
  int done = 0;
  while (done < frames) {
    // Send what is due, then render up to the next event or the block's end.
    while (next_ < events.size() && static_cast<double>(events[next_].timeUs) <= atUs_) dispatch(events[next_++]);
    if (atUs_ >= static_cast<double>(song.lengthUs)) {
      // The song loops: held notes are released, tails ring into the start.
      synth_->releaseAll();
      next_ = 0;
      atUs_ = 0;
      if (song.lengthUs <= 0) {
        renderSynth(bus + 2 * done, frames - done, fromGain, toGain, frames, done);
        break;
      }
      continue;
    }
    const double untilUs = std::min<double>(next_ < events.size() ? events[next_].timeUs : song.lengthUs, song.lengthUs);
    int run = frames - done;
    if (usPerFrame > 0) {
      const double need = std::ceil((untilUs - atUs_) / usPerFrame);
      run = static_cast<int>(std::clamp<double>(need, 1, frames - done));
    }
    renderSynth(bus + 2 * done, run, fromGain, toGain, frames, done);
    atUs_ += run * usPerFrame;
    done += run;
  }
  gain_ = toGain;
  position_.store(static_cast<int64_t>(atUs_), std::memory_order_release);
}
