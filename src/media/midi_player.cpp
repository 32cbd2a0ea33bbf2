#include "media/midi_player.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/error_report.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "media/midi_file.h"
#include "media/midi_sequencer.h"
#include "platform/log.h"
#include "platform/sound_mixer.h"
#include "platform/spare_threads.h"

namespace {

using Song = std::shared_ptr<const MidiSong>;

struct PlayerState {
  MidiSequencer* sequencer = nullptr;  // owned by the mixer
  std::map<int32_t, Song> list;
  // Songs dropped by the main thread that the mixer may still hold: they
  // are freed here once nobody else holds them, so the mixer never frees.
  std::vector<Song> retired;
  MidiRequest request;
};

PlayerState& playerState() {
  static PlayerState s;
  return s;
}

void retire(Song song) {
  if (song) playerState().retired.push_back(std::move(song));
}

void post() {
  PlayerState& s = playerState();
  if (s.sequencer) s.sequencer->post(s.request);
  std::erase_if(s.retired, [](const Song& song) { return song.use_count() == 1; });
}

void play(int32_t, int32_t listNumber, int32_t startMs, int32_t, int32_t key) {
  wantMidiFont();
  PlayerState& s = playerState();
  const auto it = s.list.find(listNumber);
  retire(s.request.song);
  s.request.song = it == s.list.end() ? nullptr : it->second;
  ++s.request.playSerial;
  s.request.startUs = int64_t{std::max(0, startMs)} * 1000;
  s.request.key = std::clamp(key, -24, 24);
  s.request.playing = s.request.song != nullptr;
  s.request.paused = false;
  post();
}

void stop(int32_t) {
  playerState().request.playing = false;
  playerState().request.paused = false;
  post();
}

void pause() {
  playerState().request.paused = true;
  post();
}

void restart() {
  playerState().request.paused = false;
  post();
}

void setMasterTempo(float rate) {
  // A tempo that cannot be played keeps the file's own.
  playerState().request.tempo = std::isfinite(rate) && rate > 0 ? std::clamp(rate, 0.01f, 100.0f) : 1.0f;
  post();
}

void setMasterVolume(int32_t level) {
  // Squared, so that the steps of a fade are even to the ear near silence.
  const float linear = static_cast<float>(std::clamp(level, -127, 0) + 127) / 127.0f;
  playerState().request.gain = linear * linear;
  post();
}

void addListFromMemory(const void* bytes, int32_t size, int32_t, int32_t listNumber) {
  auto song = std::make_shared<MidiSong>();
  std::string error;
  if (!bytes || size <= 0 || !parseMidiFile(static_cast<const uint8_t*>(bytes), static_cast<size_t>(size), *song, error)) {
    if (error.empty()) error = "the file is empty";
    reportError(true, translateUtf8(u"MIDI読み込みエラー"),
                formatMessage(translateUtf8(u"MIDIファイル（リスト番号 %d）を読めません: %s"), listNumber, error), "");
    return;
  }
  Song& slot = playerState().list[listNumber];
  retire(std::move(slot));
  slot = std::move(song);
}

void deleteListItem(int32_t listNumber) {
  PlayerState& s = playerState();
  const auto it = s.list.find(listNumber);
  if (it == s.list.end()) return;
  retire(std::move(it->second));
  s.list.erase(it);
}

void clearList() {
  PlayerState& s = playerState();
  for (auto& entry : s.list) retire(std::move(entry.second));
  s.list.clear();
}

void putRecordInt32(void* record, int32_t size, int32_t offset, int64_t value) {
  if (!record || size <= 0) return;
  std::memset(record, 0, static_cast<size_t>(size));
  if (size < offset + 4) return;
  const auto v = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
  std::memcpy(static_cast<uint8_t*>(record) + offset, &v, 4);
}

void getPlayerStatus(void* record, int32_t size) {
  const PlayerState& s = playerState();
  int64_t us = 0;
  // Until the mixer takes a new play, the song stands where it will start.
  if (s.sequencer)
    us = s.sequencer->takenSerial() == s.request.playSerial ? s.sequencer->positionUs() : s.request.startUs;
  putRecordInt32(record, size, 8, us / 1000);
}

void getSmfInformation(void* record, int32_t size, int32_t listNumber) {
  const PlayerState& s = playerState();
  const auto it = s.list.find(listNumber);
  putRecordInt32(record, size, 4, it == s.list.end() ? 0 : it->second->lengthUs / 1000);
}

}  // namespace

MidiPlayer& getMidiPlayer() {
  static MidiPlayer player;
  return player;
}

void clearMidiList() { callMidi(getMidiPlayer().clearList); }

bool midiPlayerReady() { return playerState().sequencer != nullptr; }

namespace {

bool attachSequencer(std::unique_ptr<MidiSequencer> sequencer, std::string& error) {
  PlayerState& s = playerState();
  MidiSequencer* raw = sequencer.get();
  if (!mixerAddSource(std::move(sequencer))) {
    error = "the mixer has no room for the synthesizer";
    return false;
  }
  s.sequencer = raw;
  s.request = MidiRequest();
  getMidiPlayer() = MidiPlayer{play, stop, pause, restart, setMasterTempo, setMasterVolume, addListFromMemory,
                               deleteListItem, clearList, getPlayerStatus, getSmfInformation};
  return true;
}

MidiFontLoader& fontLoader() {
  static MidiFontLoader loader;
  return loader;
}

// A load opened with MidiFontLoad::WhenWanted, not yet handed over.
std::function<void()>& heldFontLoad() {
  static std::function<void()> held;
  return held;
}

std::shared_ptr<MidiSynthSlot>& loadingSlot() {
  static std::shared_ptr<MidiSynthSlot> slot;
  return slot;
}

// The fonts being read aside; shutdown waits for the count to reach 0.
constexpr std::chrono::seconds kLongestFontRead{10};

struct AsideLoads {
  std::mutex mutex;
  std::condition_variable settled;
  int pending = 0;
};

AsideLoads& asideLoads() {
  static AsideLoads loads;
  return loads;
}

// Counts one aside load as settled when its task ends, however it ends;
// only once, should the task be run again.
struct AsideLoadEnd {
  explicit AsideLoadEnd(std::shared_ptr<std::atomic<bool>> pending) : pending_(std::move(pending)) {}
  AsideLoadEnd(const AsideLoadEnd&) = delete;
  AsideLoadEnd& operator=(const AsideLoadEnd&) = delete;
  ~AsideLoadEnd() {
    if (!pending_->exchange(false)) return;
    AsideLoads& loads = asideLoads();
    std::lock_guard<std::mutex> lock(loads.mutex);
    loads.pending -= 1;
    loads.settled.notify_all();
  }

 private:
  std::shared_ptr<std::atomic<bool>> pending_;
};

// Counted from here, not from its making: a held load that is dropped never
// runs, and nothing waits for it. A hand-over that fails (memory running
// out) settles its count at once, as no task of it will.
void handOver(std::function<void()> load) {
  auto pending = std::make_shared<std::atomic<bool>>(true);
  std::function<void()> counted = [load = std::move(load), pending] {
    const AsideLoadEnd end(pending);
    load();
  };
  {
    std::lock_guard<std::mutex> lock(asideLoads().mutex);
    asideLoads().pending += 1;
  }
  try {
    if (fontLoader()) fontLoader()(std::move(counted));
    else kitRunOnSpareThreads(counted, 1);
  } catch (...) {
    const AsideLoadEnd settled(pending);
    throw;
  }
}

}  // namespace

bool openMidiPlayer(const std::string& soundFontPath, std::string& error) {
  if (playerState().sequencer) return true;
  std::unique_ptr<KitSynth> synth = KitSynth::open(soundFontPath, mixerRate(), error);
  if (!synth) return false;
  loadingSlot().reset();
  return attachSequencer(std::make_unique<MidiSequencer>(std::move(synth)), error);
}

void setMidiFontLoader(MidiFontLoader loader) { fontLoader() = std::move(loader); }

bool openMidiPlayerAside(const std::string& soundFontPath, std::string& error, MidiFontLoad when) {
  if (playerState().sequencer) return true;
  // A missing file is the common failure and costs nothing to see now, so
  // it is reported at start-up like any other.
  if (!KitSynth::fontFileExists(soundFontPath, error)) return false;
  auto slot = std::make_shared<MidiSynthSlot>();
  if (!attachSequencer(std::make_unique<MidiSequencer>(slot), error)) return false;
  loadingSlot() = slot;
  const int rate = mixerRate();
  // The task holds the slot: if the player is closed first, the synthesizer
  // it makes is freed when it lets go.
  std::function<void()> load = [slot, soundFontPath, rate] {
    std::string why;
    std::unique_ptr<KitSynth> synth = KitSynth::open(soundFontPath, rate, why);
    // The game runs on without music, as with a font missing at start-up,
    // but there is no start-up left to show a message in.
    if (!synth) {
      kitLogAdd("MIDI: " + why + "\n");
      return;
    }
    slot->owned = std::move(synth);
    slot->ready.store(slot->owned.get(), std::memory_order_release);
  };
  if (when == MidiFontLoad::WhenWanted) heldFontLoad() = std::move(load);
  else handOver(std::move(load));
  return true;
}

void wantMidiFont() {
  std::function<void()>& held = heldFontLoad();
  if (!held) return;
  handOver(std::exchange(held, nullptr));
}

void waitForMidiFontLoads() {
  AsideLoads& loads = asideLoads();
  std::unique_lock<std::mutex> lock(loads.mutex);
  // Bounded: a load whose thread never came would hold the program open.
  loads.settled.wait_for(lock, kLongestFontRead, [&loads] { return loads.pending <= 0; });
}

bool midiFontLoaded() {
  const std::shared_ptr<MidiSynthSlot>& slot = loadingSlot();
  if (!playerState().sequencer) return false;
  return !slot || slot->ready.load(std::memory_order_acquire) != nullptr;
}

void closeMidiPlayer() {
  PlayerState& s = playerState();
  if (!s.sequencer) return;
  clearList();
  retire(std::move(s.request.song));
  s.request = MidiRequest();
  mixerRemoveSource(s.sequencer);
  s.sequencer = nullptr;
  loadingSlot().reset();
  heldFontLoad() = nullptr;
  getMidiPlayer() = MidiPlayer();
  post();
}
