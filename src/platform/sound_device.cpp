// The audio device and the mixing thread. The thread mixes ahead into a
// small ring; SDL's audio callback only copies out of that ring, so it never
// allocates, decodes, reads a file or waits on a lock. Without a device the
// thread still mixes in real time into nothing, so sounds end when they
// would have been heard to end.

#include "platform/sound_device.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/sound_mixer.h"
#include "platform/thread_start.h"

namespace {

constexpr int kWantedRate = 48000;
constexpr int kDeviceFrames = 512;
constexpr int kRingFrames = 1024;  // power of two
constexpr int kMixFrames = 256;

// One writer (the mixing thread), one reader (the audio callback).
struct FrameRing {
  std::vector<float> samples = std::vector<float>(kRingFrames * 2);
  std::atomic<uint64_t> written{0};
  std::atomic<uint64_t> read{0};

  int space() const { return kRingFrames - static_cast<int>(written.load() - read.load()); }
  void put(const float* in, int frames) {
    uint64_t w = written.load(std::memory_order_relaxed);
    for (int i = 0; i < frames; ++i, ++w) {
      const size_t at = (w & (kRingFrames - 1)) * 2;
      samples[at] = in[2 * i];
      samples[at + 1] = in[2 * i + 1];
    }
    written.store(w, std::memory_order_release);
  }
  int take(float* out, int frames) {
    uint64_t r = read.load(std::memory_order_relaxed);
    const int available = static_cast<int>(written.load(std::memory_order_acquire) - r);
    const int n = frames < available ? frames : available;
    for (int i = 0; i < n; ++i, ++r) {
      const size_t at = (r & (kRingFrames - 1)) * 2;
      out[2 * i] = samples[at];
      out[2 * i + 1] = samples[at + 1];
    }
    read.store(r, std::memory_order_release);
    return n;
  }
};

struct OutputDevice {
  SDL_AudioDeviceID id = 0;
  FrameRing ring;
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::mutex wakeLock;
  std::condition_variable wake;
  bool open = false;
};

OutputDevice& device() {
  static OutputDevice* instance = new OutputDevice;
  return *instance;
}

// Runs on the system's audio thread, inside the library: copies and
// wakes only, nothing that could throw.
void SDLCALL audioCallback(void* user, Uint8* stream, int length) noexcept {
  auto* d = static_cast<OutputDevice*>(user);
  auto* out = reinterpret_cast<float*>(stream);
  const int frames = length / static_cast<int>(2 * sizeof(float));
  const int got = d->ring.take(out, frames);
  for (int i = 2 * got; i < 2 * frames; ++i) out[i] = 0.0f;
  d->wake.notify_one();
}

// Mixing allocates nothing (the main thread makes every room the mixer
// needs), but the thread must outlive whatever a voice's source might
// throw: a block that fails is heard as silence and the thread mixes on,
// since a game waits for its sounds to end.
void mixBlock(float* block, int frames) noexcept {
  try {
    mixerRender(block, frames);
  } catch (...) {
    std::fill(block, block + 2 * frames, 0.0f);
  }
}

void mixToDevice(OutputDevice& d) {
  float block[kMixFrames * 2];
  while (!d.stopping.load()) {
    if (d.ring.space() >= kMixFrames) {
      mixBlock(block, kMixFrames);
      d.ring.put(block, kMixFrames);
      continue;
    }
    std::unique_lock lock(d.wakeLock);
    d.wake.wait_for(lock, std::chrono::milliseconds(2));
  }
}

void mixToNothing(OutputDevice& d) {
  float block[kMixFrames * 2];
  const auto step = std::chrono::microseconds(int64_t{kMixFrames} * 1000000 / mixerRate());
  auto next = std::chrono::steady_clock::now();
  while (!d.stopping.load()) {
    mixBlock(block, kMixFrames);
    next += step;
    std::this_thread::sleep_until(next);
  }
}

// Once no thread mixes for it any more.
void releaseDevice(OutputDevice& d) {
  mixerSetThreaded(false);
  if (d.open) {
    SDL_CloseAudioDevice(d.id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  d.id = 0;
  d.open = false;
}

}  // namespace

void kitOpenSoundDevice() {
  OutputDevice& d = device();
  if (d.thread.joinable()) return;
  SDL_AudioSpec want{}, have{};
  want.freq = kWantedRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = audioCallback;
  want.userdata = &d;
  d.open = false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    d.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    d.open = d.id != 0;
    if (!d.open) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (!d.open) kitLogAdd(std::string("kit: no audio device, sound is mixed silently: ") + SDL_GetError() + "\n");
  mixerSetRate(d.open ? have.freq : kWantedRate);
  d.ring.read.store(0);
  d.ring.written.store(0);
  d.stopping.store(false);
  mixerSetThreaded(true);
  const KitThreadStart start =
      kitStartThread("sound mixer", d.thread, [&d] { (d.open ? mixToDevice : mixToNothing)(d); });
  if (start != KitThreadStart::started) {
    // Nothing else can mix in time, and a game without it would wait for
    // sounds that never end: the run ends, as memory running out ends it or
    // for want of a thread, with the kit ended in order.
    releaseDevice(d);
    if (start == KitThreadStart::noMemory) throw std::bad_alloc();
    throw KitNoThreadError();
  }
  if (d.open) SDL_PauseAudioDevice(d.id, 0);
}

void kitCloseSoundDevice() {
  OutputDevice& d = device();
  if (!d.thread.joinable()) return;
  if (d.open) SDL_PauseAudioDevice(d.id, 1);
  d.stopping.store(true);
  d.wake.notify_one();
  d.thread.join();
  releaseDevice(d);
}

bool kitIsSoundDeviceOpen() { return device().open; }
