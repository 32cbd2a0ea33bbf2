#pragma once
// STAND-IN until MIDI playback lands: the MIDI player without entry points.
// The sound manager calls the player only through these pointers, and a
// call whose pointer is absent is skipped, as with a library that lacks the
// entry point. Until MIDI lands the player is not ready, so MIDI BGMs only
// become the current item and their files are registered nowhere.

#include <cstdint>

struct MidiPlayer {
  void (*play)(int32_t option, int32_t listNumber, int32_t startMs, int32_t unused, int32_t key) = nullptr;
  void (*stop)(int32_t option) = nullptr;
  void (*pause)() = nullptr;
  void (*restart)() = nullptr;
  void (*setMasterTempo)(float rate) = nullptr;
  // 0 is full volume, more negative is quieter.
  void (*setMasterVolume)(int32_t level) = nullptr;
  // The player keeps its own copy of the bytes.
  void (*addListFromMemory)(const void* bytes, int32_t size, int32_t option, int32_t listNumber) = nullptr;
  void (*deleteListItem)(int32_t listNumber) = nullptr;
  void (*clearList)() = nullptr;
};

// Made on first use.
MidiPlayer& getMidiPlayer();
void clearMidiList();
// The player loaded and can play.
bool midiPlayerReady();

template <typename... Params, typename... Args>
void callMidi(void (*entry)(Params...), Args... args) {
  if (entry) entry(static_cast<Params>(args)...);
}
