#pragma once
// Plays one song at a time through the synthesizer, inside the mixer. The
// main thread only posts requests (under a lock held for a copy) and reads
// the published position; everything else belongs to the mixing side.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "media/midi_file.h"
#include "platform/sound_mixer.h"
#include "platform/sound_synth.h"

// What the main thread wants. A new playSerial starts `song` afresh.
struct MidiRequest {
  std::shared_ptr<const MidiSong> song;
  uint32_t playSerial = 0;
  int64_t startUs = 0;
  int key = 0;
  bool playing = false;  // false after a stop
  bool paused = false;
  float tempo = 1.0f;
  float gain = 1.0f;
};

// The synthesizer a sequencer plays through once its sound font is read.
// The font may load on another thread; that thread and the sequencer share
// this record, so whichever lets go last frees the synthesizer, and closing
// the player while the font still loads neither waits nor frees too early.
struct MidiSynthSlot {
  std::unique_ptr<KitSynth> owned;  // written once, before `ready`
  std::atomic<KitSynth*> ready{nullptr};
};

class MidiSequencer : public MixerSource {
 public:
  explicit MidiSequencer(std::unique_ptr<KitSynth> synth);
  // Silent until the slot's synthesizer is ready; requests posted before
  // then are taken when it is, so a song asked for early starts from where
  // it was asked to.
  explicit MidiSequencer(std::shared_ptr<MidiSynthSlot> slot);

  // Main thread.
  void post(const MidiRequest& request);
  // Where the song stands, in microseconds of the file at its own tempo.
  int64_t positionUs() const { return position_.load(std::memory_order_acquire); }
  // The play serial of the last request the mixer took.
  uint32_t takenSerial() const { return taken_.load(std::memory_order_acquire); }

  void render(float* bus, int frames, int rate) override;

 private:
  void takeRequest();
  void startAt(int64_t us);
  void dispatch(const MidiEvent& e);
  void renderSynth(float* bus, int frames, float fromGain, float toGain, int total, int done);

  std::mutex lock_;
  MidiRequest posted_;
  bool newPost_ = false;

  std::shared_ptr<MidiSynthSlot> slot_;
  // The mixing side's own.
  KitSynth* synth_ = nullptr;
  MidiRequest now_;
  uint32_t startedSerial_ = 0;
  size_t next_ = 0;      // the next event to send
  double atUs_ = 0;      // song time
  float gain_ = 0.0f;    // the level heard, gliding to now_.gain
  bool sounding_ = false;  // false once stopped: the synthesizer is silent
  std::vector<float> scratch_;
  std::atomic<int64_t> position_{0};
  std::atomic<uint32_t> taken_{0};
};
