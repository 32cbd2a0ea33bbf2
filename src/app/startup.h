#pragma once
// What start-up decides and later parts of the run read.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct MapScene;
struct PlayerOptions;

// Bit 0: in test play the game folder holds "Game_PosErrorStop.txt".
extern int32_t posErrorStopMarker;
// 1 once "Game.dat" was read; 0 when MIDI cannot be played.
extern int32_t midiEnabled;
// 1 for the title/reset pass right after start-up.
extern int32_t firstPass;
// Left, top, right, bottom of the monitor the window opens on.
extern std::array<int32_t, 4> monitorRect;
extern uintptr_t mainWindow;
// Copies of "Game.dat" settings the frame body and the debug window use.
extern int32_t drawFilterMode;
extern int32_t alwaysRunSetting;
// The game's font files registered for this process: names relative to
// the game folder. Shutdown removes them.
extern std::vector<std::string> privateFonts;
// Archives read into memory at start-up; shutdown releases them.
extern std::vector<std::string> preloadedArchives;

int32_t countPrivateFonts();
void clearPrivateFonts();

// The start-up steps up to the first title/reset pass; `scene` is built
// and completed here. -1 after a failure that was shown to the user.
int startUp(const std::vector<std::string>& arguments, const PlayerOptions& options, MapScene& scene);
// The same, but the scene is made only once a game was found: a start
// without one ends sooner.
int startUp(const std::vector<std::string>& arguments, const PlayerOptions& options, std::optional<MapScene>& scene);

// Puts every program-wide value start-up reads back to its value at
// program start, so a run in an already used process starts alike.
void resetProgramGlobals();

// A Linux desktop reports 24 bits for the same true-colour modes the
// original's desktops reported as 32; only a 16-bit desktop differs.
int kitColourDepthForDesktop(int desktopDepth);
