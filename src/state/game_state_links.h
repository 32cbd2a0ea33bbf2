#pragma once
// What the game state asks of the subsystems above it. The state holds the
// values, but some have live effects elsewhere (a system variable that
// resizes the window or renames the hero's graphic, a load that stops the
// music and rebuilds the fonts), and storage locations read the characters
// of the map world. The owners of those effects fill these entries at
// start-up; an entry left empty does nothing, and its reads answer as if no
// map, hero or script were there.

#include <cstdint>
#include <string>
#include <utility>

// One character of the map world: a map event by its id, or a party member
// (0 the hero, 1-5 the followers).
struct CharacterRef {
  bool partyMember = false;
  int32_t id = 0;
};

struct GameStateLinks {
  // --- Interpreter
  // The main interpreter is running a script.
  bool (*mainInterpreterRunning)() = nullptr;
  // The common events were reloaded: prepare them for running again.
  void (*prepareCommonEvents)() = nullptr;
  // The chain of interpreters that called one another down to the one
  // running now, the top-level one first.
  std::string (*runningCallChain)() = nullptr;

  // --- Graphics, fonts and sound
  // The window changed size or screen mode: every image is made again.
  void (*reloadAllGraphics)() = nullptr;
  // Before a loaded save replaces the game: BGM and BGS stop, every
  // registered graphic is released, the default font and icons come back.
  void (*stopMusic)() = nullptr;
  void (*releaseGraphics)() = nullptr;
  void (*resetFonts)() = nullptr;
  // A load drops every font made for the old game and gives the font slots
  // the loaded game's face names.
  void (*clearFontCache)() = nullptr;
  void (*setFontSlot)(int32_t slot, const std::string& faceName) = nullptr;
  // A load releases the sound listed for an item of a kind (0 BGM, 1 BGS)
  // and empties the lists of playing sounds.
  void (*releaseListedSound)(int kind, int32_t item) = nullptr;
  void (*clearPlayingSounds)() = nullptr;
  // The frequency in percent at which the BGM (kind 0) or BGS (1) plays
  // now. It belongs to the sound manager, apart from the saved fields.
  int32_t (*playingFrequency)(int kind) = nullptr;
  void (*setPlayingFrequency)(int kind, int32_t percent) = nullptr;
  // Scripts change the volume of what plays: the BGM's or BGS's volume in
  // percent before the master volume, and the live master volume. The
  // state keeps the saved values itself.
  void (*setPlayingVolume)(int kind, int32_t percent) = nullptr;
  void (*setMasterVolume)(int kind, int32_t percent) = nullptr;

  // --- Map world
  // The running map's id, -1 when none is loaded.
  int32_t (*currentMapId)() = nullptr;
  // Fields 0-8 of a character's information; false when there is no such
  // character.
  bool (*readCharacterField)(CharacterRef who, int32_t field, int32_t& value) = nullptr;
  void (*writeCharacterField)(CharacterRef who, int32_t field, int32_t value) = nullptr;
  // A character's graphic file name; false when there is no such character.
  bool (*readCharacterGraphic)(CharacterRef who, std::string& name) = nullptr;
  bool (*writeCharacterGraphic)(CharacterRef who, const std::string& name) = nullptr;
  // The hero stands between cells.
  bool (*heroMoving)() = nullptr;
  // The panorama's (fog false) or the fog's number was written: the map
  // scene applies it at once.
  void (*applyScrollLayerNumber)(bool fog) = nullptr;
  // The hero's attached graphic, kept with the hero as well as in the
  // system state.
  void (*setHeroAttachedGraphic)(uint8_t value) = nullptr;
  // A load empties the running map's parallel common events, and asks for
  // every event page to be chosen again at the next map update.
  void (*clearParallelCommonEvents)() = nullptr;
  void (*requestMapRefresh)() = nullptr;

  // --- Network download
  // System value 43 + index (0 to 5) of the running or last transfer.
  int32_t (*downloadValue)(int32_t index) = nullptr;
  // Ends the running transfer (a write of -1 to system value 48).
  void (*abortDownload)() = nullptr;
};

extern GameStateLinks gameStateLinks;

// The entries as the game state calls them: an empty entry does nothing,
// and its reads give no map (-1), no character, no script (an empty call
// chain), a hero at rest and sounds at their own frequency (100).
template <typename... Params, typename... Args>
void runLink(void (*entry)(Params...), Args&&... args) {
  if (entry) entry(std::forward<Args>(args)...);
}
bool mainInterpreterRunning();
int32_t runningMapId();
bool readCharacterField(CharacterRef who, int32_t field, int32_t& value);
bool readCharacterGraphic(CharacterRef who, std::string& name);
bool writeCharacterGraphic(CharacterRef who, const std::string& name);
bool heroMoving();
std::string runningCallChain();
int32_t playingFrequency(int kind);
