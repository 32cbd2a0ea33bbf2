/*
 * Carries sound the main thread pushes into a ring buffer shared with the mixer, where a
 * MixerSource takes frames out while rendering. push and take copy frames under the shared lock
 * and advance the counters queued and taken, which only grow until restart sets both back to zero
 * and moves origin. Gain, speed and playing travel as atomics that render reads once per block.
 * restart also bumps a counter that render compares with its own copy, so the resampler's held
 * input and filter memory are dropped on the mixing thread, which owns the resampler.
 */
#include "platform/sound_pcm_stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/sound_mixer.h"
#include "platform/sound_voice.h"

// queued minus taken stays between 0 and capacity, because push stores no more than the free room
// and take reads no more than is queued; this is what lets both counters wrap into the ring with a
// plain modulo.
struct PcmStreamShared {
  std::mutex lock;
  std::vector<float> ring;  // stereo frames
  int capacity = 0;
  int64_t taken = 0;   // frames the mixer has taken, counted from origin
  int64_t queued = 0;  // frames pushed, counted from origin
  int64_t origin = 0;  // the sample frame number of taken == 0
  std::atomic<float> gain{1.0f};
  std::atomic<double> speed{1.0};
  std::atomic<bool> playing{false};
  std::atomic<uint32_t> restarts{0};
  // Frames taken but still waiting in the mixer's resampler, not yet heard.
  std::atomic<int> waiting{0};
};

namespace {

class PcmStreamSource : public MixerSource {
 public:
  // The resampler is made on the main thread at the current mix rate. Recording tunedOut_ lets the
  // first render retune only if the mix rate has moved since.
  PcmStreamSource(std::shared_ptr<PcmStreamShared> shared, int rate) : shared_(std::move(shared)), rate_(rate) {
    input_.resize(kResamplerInputFrames * 2);
    output_.resize(kVoiceBlockFrames * 2);
    tunedOut_ = mixerRate();
    resampler_ = makeMixResampler(rate, tunedOut_);
    tunedIn_ = rate;
  }

  void render(float* bus, int frames, int mixRate) override {
    PcmStreamShared& s = *shared_;
    // While paused nothing is taken, so position() stays put and the queued frames wait.
    if (!s.playing.load(std::memory_order_acquire) || !resampler_) return;
    const uint32_t restarts = s.restarts.load(std::memory_order_acquire);
    // A restart from the main thread: input_ holds frames from before the new origin and the
    // filter still rings with them, so both are dropped here, on the thread that owns the
    // resampler.
    if (restarts != seenRestarts_) {
      seenRestarts_ = restarts;
      inputFrames_ = 0;
      s.waiting.store(0, std::memory_order_relaxed);
      speex_resampler_reset_mem(resampler_.get());
    }
    const double wanted = static_cast<double>(rate_) * s.speed.load(std::memory_order_relaxed);
    // The input rate follows speed, clamped to at least 1 Hz and at most kMaxFrequencyRatio times
    // the mix rate, the highest ratio makeMixResampler prepares for. For example, 44100 Hz at
    // speed 1.5 asks for 66150 Hz.
    const int in = static_cast<int>(std::clamp(wanted, 1.0, static_cast<double>(mixRate) * kMaxFrequencyRatio));
    if (in != tunedIn_ || mixRate != tunedOut_) {
      speex_resampler_set_rate(resampler_.get(), static_cast<spx_uint32_t>(in), static_cast<spx_uint32_t>(mixRate));
      tunedIn_ = in;
      tunedOut_ = mixRate;
    }
    float* out = output_.data();
    const int produced = resampleFrames(
        resampler_.get(), input_, inputFrames_, [this](float* to, int most) { return take(to, most); }, out, frames);
    // Frames left in input_ were taken from the ring but not heard yet; position() subtracts them.
    s.waiting.store(inputFrames_, std::memory_order_relaxed);
    const float g = s.gain.load(std::memory_order_relaxed);
    // At zero gain the frames are still taken and resampled, so the stream keeps time while muted.
    if (g == 0.0f) return;
    for (int i = 0; i < 2 * produced; ++i) bus[i] += out[i] * g;
  }

 private:
  int take(float* out, int frames) {
    PcmStreamShared& s = *shared_;
    std::lock_guard guard(s.lock);
    // Takes no more than what is queued; an empty ring yields 0 frames.
    const int n = static_cast<int>(std::min<int64_t>(frames, s.queued - s.taken));
    for (int i = 0; i < n; ++i) {
      // taken grows past capacity, so the modulo maps it back into the ring. For example, with
      // capacity 4, taken 6 reads slot 2.
      const size_t at = static_cast<size_t>((s.taken + i) % s.capacity) * 2;
      out[2 * i] = s.ring[at];
      out[2 * i + 1] = s.ring[at + 1];
    }
    s.taken += n;
    return n;
  }

  std::shared_ptr<PcmStreamShared> shared_;
  int rate_;
  MixResampler resampler_;
  std::vector<float> input_, output_;
  int inputFrames_ = 0;
  int tunedIn_ = 0, tunedOut_ = 0;
  uint32_t seenRestarts_ = 0;
};

}  // namespace

std::unique_ptr<KitPcmStream> KitPcmStream::open(int rate, int capacityFrames) {
  if (rate <= 0 || capacityFrames <= 0) return nullptr;
  auto shared = std::make_shared<PcmStreamShared>();
  shared->capacity = capacityFrames;
  shared->ring.assign(static_cast<size_t>(capacityFrames) * 2, 0.0f);
  auto source = std::make_unique<PcmStreamSource>(shared, rate);
  // The pointer is kept before the move because mixerAddSource takes the source (and frees it on
  // failure), and the stream needs the pointer later to hand it back.
  MixerSource* raw = source.get();
  if (!mixerAddSource(std::move(source))) return nullptr;
  return std::unique_ptr<KitPcmStream>(new KitPcmStream(std::move(shared), raw, rate));
}

KitPcmStream::~KitPcmStream() {
  // Clearing playing first makes render return before touching the ring once it sees the change.
  shared_->playing.store(false);
  mixerRemoveSource(static_cast<MixerSource*>(source_));
}

int KitPcmStream::push(const float* stereo, int frames) {
  PcmStreamShared& s = *shared_;
  std::lock_guard guard(s.lock);
  // The free room is capacity minus the frames still queued. For example, capacity 4, queued 6 and
  // taken 3 leave 1, so a push of 3 stores one frame, at slot 2.
  const int room = static_cast<int>(s.capacity - (s.queued - s.taken));
  const int n = std::clamp(frames, 0, room);
  for (int i = 0; i < n; ++i) {
    const size_t at = static_cast<size_t>((s.queued + i) % s.capacity) * 2;
    s.ring[at] = stereo[2 * i];
    s.ring[at + 1] = stereo[2 * i + 1];
  }
  s.queued += n;
  return n;
}

void KitPcmStream::restart(int64_t position) {
  PcmStreamShared& s = *shared_;
  {
    std::lock_guard guard(s.lock);
    // The counters start again at zero while origin carries the sample number, so position() and
    // queuedEnd() report sample numbers across restarts.
    s.origin = position;
    s.taken = 0;
    s.queued = 0;
    s.waiting.store(0, std::memory_order_relaxed);
  }
  // Bumped last, so the mixer's next render sees it and clears its own resampler state.
  s.restarts.fetch_add(1, std::memory_order_release);
}

int64_t KitPcmStream::position() const {
  std::lock_guard guard(shared_->lock);
  // Frames taken minus those still waiting in the resampler, floored at 0. For example, origin
  // 1000, taken 500 and waiting 64 give 1436.
  return shared_->origin + std::max<int64_t>(0, shared_->taken - shared_->waiting.load(std::memory_order_relaxed));
}

int64_t KitPcmStream::queuedEnd() const {
  std::lock_guard guard(shared_->lock);
  return shared_->origin + shared_->queued;
}

void KitPcmStream::setGain(float gain) { shared_->gain.store(gain, std::memory_order_relaxed); }
void KitPcmStream::setSpeed(double speed) { shared_->speed.store(speed, std::memory_order_relaxed); }
void KitPcmStream::setPlaying(bool playing) { shared_->playing.store(playing, std::memory_order_release); }
