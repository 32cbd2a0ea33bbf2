#pragma once
// The MIDI player: a list of MIDI files registered by number, one of them
// playing at a time through the software synthesizer in the mixer, with a
// master volume, tempo and key. The sound manager calls it only through
// the entry points below; a call whose pointer is absent is skipped, and
// the pointers stay absent until the synthesizer opens.

#include <cstdint>
#include <functional>
#include <string>

struct MidiPlayer {
  // option and unused are kept for the callers' argument lists; key shifts
  // every note but the drums by semitones (-24..24).
  void (*play)(int32_t option, int32_t listNumber, int32_t startMs, int32_t unused, int32_t key) = nullptr;
  void (*stop)(int32_t option) = nullptr;
  void (*pause)() = nullptr;
  void (*restart)() = nullptr;
  // 1.0 is the file's own tempo.
  void (*setMasterTempo)(float rate) = nullptr;
  // 0 is full volume, more negative is quieter, -127 silent.
  void (*setMasterVolume)(int32_t level) = nullptr;
  // The player keeps its own copy of the bytes; a damaged file is reported
  // and not registered.
  void (*addListFromMemory)(const void* bytes, int32_t size, int32_t option, int32_t listNumber) = nullptr;
  void (*deleteListItem)(int32_t listNumber) = nullptr;
  void (*clearList)() = nullptr;
  // Fills a record of `size` bytes: the playing position in ms as a signed
  // 32-bit value at byte 8.
  void (*getPlayerStatus)(void* record, int32_t size) = nullptr;
  // Fills a record of `size` bytes: the length in ms of the file under the
  // list number as a signed 32-bit value at byte 4.
  void (*getSmfInformation)(void* record, int32_t size, int32_t listNumber) = nullptr;
};

// Made on first use.
MidiPlayer& getMidiPlayer();
void clearMidiList();
// The synthesizer is open and the entry points are set.
bool midiPlayerReady();

// Opens the synthesizer with the sound font and fills the entry points;
// false with the reason in `error` (the player then stays without them).
// Opening again while open keeps the open synthesizer.
bool openMidiPlayer(const std::string& soundFontPath, std::string& error);
// The same, but the sound font is read aside (on a spare thread) and this
// returns at once with the entry points set: a song played before the font
// is read is silent and stands at its start until it is, then plays from
// there. Only a missing font file fails here; a font that cannot be read
// is logged and MIDI stays silent.
// When the font is read: at once, or only once it is wanted (the first
// song played, or wantMidiFont), so that reading it does not take the
// processors a start needs for its first frame.
enum class MidiFontLoad { Now, WhenWanted };
bool openMidiPlayerAside(const std::string& soundFontPath, std::string& error,
                         MidiFontLoad when = MidiFontLoad::Now);
// Hands a load held back by MidiFontLoad::WhenWanted to its loader (once);
// nothing when none is held. Cheap enough to call every frame.
void wantMidiFont();
// The font is read and the synthesizer plays (false while closed).
bool midiFontLoaded();
// Returns once no font is being read aside. The reading thread uses the
// platform layer, so the program waits for it before closing that layer.
void waitForMidiFontLoads();
// Who runs the font's load; empty for a spare thread. A test holds the
// task to decide when the font arrives.
using MidiFontLoader = std::function<void(std::function<void()> load)>;
void setMidiFontLoader(MidiFontLoader loader);
// Drops every registration, closes the synthesizer and clears the entry
// points.
void closeMidiPlayer();

template <typename... Params, typename... Args>
void callMidi(void (*entry)(Params...), Args... args) {
  if (entry) entry(static_cast<Params>(args)...);
}
