#pragma once
// The sound manager: the one owner of the background music (BGM), the
// background sound (BGS, a looping ambience beside the BGM) and the sound
// effects (SE). A sound is an item of System Database type 1 (BGM), 2 (BGS)
// or 3 (SE): field 0 the file, 1 the volume percent (0 = 100), 2 the tempo
// percent (0 = the file's own), 3 the loop start in ms. Ten spare items
// after a type's own list are the temporary slots for sounds named by file.
//
// The manager keeps its values where the save keeps them: the current
// items, master volumes and the played BGM/BGS description in
// `systemState`; the first temporary slot and the slots used
// (`tempSoundSlotBase`, `tempSoundSlotsUsed`), the volumes before the
// master volume (`soundValues`), the paused-MIDI flag (`soundFlag`) and the
// last file sound's volume (`mapSoundValue`) in `screenState`.
//
// Handles are kit sound handles, 0 meaning none. Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum SoundKind : int { kSoundBgm = 0, kSoundBgs = 1, kSoundSe = 2 };

// SEs requested and not yet removed, three parallel lists: the handle (-1
// for a delayed stop request), frames until the start (-1 once started) and
// the group (0 the listed sound itself, any other value a duplicate of it).
struct PlayingSe {
  std::vector<int32_t> seHandles;
  std::vector<int32_t> seDelays;
  std::vector<int32_t> seGroups;
  size_t size() const { return seHandles.size(); }
  void add(int32_t handle, int32_t delay, int32_t group);
  void erase(size_t i);
  void clear();
};

struct SoundManager {
  SoundManager();
  // Deletes every kit sound and empties the file-name caches.
  ~SoundManager();
  SoundManager(const SoundManager&) = default;
  SoundManager& operator=(const SoundManager&) = default;

  std::array<std::map<int32_t, int32_t>, 3> itemHandles;  // item -> handle, per kind
  std::map<int32_t, int32_t> baseFrequency;     // handle -> the file's own Hz
  std::map<int32_t, int32_t> loopStartSamples;  // handle -> from the file's tags
  std::map<int32_t, int32_t> loopEndSamples;
  int32_t bgmFadingHandle = 0;
  int32_t bgmHandle = 0;
  int32_t bgsFadingHandle = 0;
  int32_t bgsHandle = 0;
  // Frames left of a fade, -1 when none runs, and its length.
  int32_t bgmFadeLeft = -1;
  int32_t bgsFadeLeft = -1;
  int32_t bgmFadeTotal = -1;
  int32_t bgsFadeTotal = -1;
  // Target volumes on a 0..100 scale, and tempo percent.
  int32_t bgmVolume = 100;
  int32_t bgsVolume = 100;
  int32_t bgmTempo = 100;
  int32_t bgsTempo = 100;
  int32_t bgmFadeOutFrom = 0;
  int32_t bgsFadeOutFrom = 0;
  int32_t bgmFadeInFrom = 0;
  int32_t bgsFadeInFrom = 0;
  PlayingSe playingSe;
  // Per BGM item: 1 a MIDI file registered with the MIDI player, -1 a MIDI
  // file that was missing, 0 other.
  std::vector<int32_t> midiFlags;
  bool bgmIsMidi = false;
  bool previousBgmWasMidi = false;
  bool listsPrepared = false;
  int32_t midiListNumber = 0;
  // File-name SEs still playing when their slot took another sound.
  std::vector<int32_t> detachedSeHandles;
  // From the 0..100 scale to the kit's 0..255 level.
  double volumeFactor = 2.5;
};

extern SoundManager soundManager;
// Sounds loaded by file name, by dataFolderName + the name as given: BGM
// and BGS share the first, SE has the second.
extern std::map<std::string, int32_t> musicFileHandles;
extern std::map<std::string, int32_t> seFileHandles;
std::map<std::string, int32_t>& fileSoundHandles(int kind);

// The handle of an item, 0 when not loaded.
int32_t itemSoundHandle(int kind, int32_t item);
// The game's own items of a kind; items from here on are temporary slots.
int32_t listedSoundCount(int kind);
// Entries of the kind's System Database type, -1 when it has none.
int32_t soundTypeEntryCount(int kind);
// Whether the output switch of "Game.ini" lets the kind sound.
bool soundKindEnabled(int kind);

int sizeSoundTables();
int resetSoundManager();
void releaseSoundHandle(int kind, int32_t handle);
bool releaseListedSound(int kind, int32_t item);
int releaseSounds(bool all);
