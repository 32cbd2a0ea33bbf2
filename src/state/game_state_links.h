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

  // --- Graphics, fonts and sound
  // The window changed size or screen mode: every image is made again.
  void (*reloadAllGraphics)() = nullptr;
  // Before a loaded save replaces the game: BGM and BGS stop, every
  // registered graphic is released, the default font and icons come back.
  void (*stopMusic)() = nullptr;
  void (*releaseGraphics)() = nullptr;
  void (*resetFonts)() = nullptr;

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
  // The hero's attached graphic, kept with the hero as well as in the
  // system state.
  void (*setHeroAttachedGraphic)(uint8_t value) = nullptr;
};

extern GameStateLinks gameStateLinks;

// The entries as the game state calls them: an empty entry does nothing,
// and its reads give no map (-1), no character, no script and a hero at rest.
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
