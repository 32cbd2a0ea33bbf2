/*
 * Brings the game back to a new game and runs the scenes. titleResetPass works in a fixed order:
 * it releases graphics, rereads Game.dat and the common events, resets sound and replay, reloads
 * databases, rebuilds the state objects, flushes saves, queues the start position and prepares the
 * interpreter. runSceneLoop calls the current scene each message cycle and repeats the pass
 * whenever the scene variable becomes 0. The two graphics restores share one routine and differ
 * only in the mode passed.
 */
#include "app/title_pass.h"

#include "app/frame_loop.h"
#include "app/game_ini.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/window_title.h"
#include "core/exit_status.h"
#include "core/globals.h"
#include "core/random.h"
#include "data/common_events.h"
#include "data/database_access.h"
#include "data/database_files.h"
#include "data/database_model.h"
#include "data/database_names.h"
#include "data/game_basic_data.h"
#include "data/tile_sets.h"
#include "interpreter/common_event_precompile.h"
#include "media/font_cache.h"
#include "media/graphic_registry.h"
#include "media/icon_table.h"
#include "media/choice_window.h"
#include "media/message_window.h"
#include "media/sound_manager.h"
#include "media/sound_play.h"
#include "platform/sound.h"
#include "pictures/pictures.h"
#include "platform/capture.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/input_devices.h"
#include "platform/window.h"
#include "state/input_state.h"
#include "state/replay_recorder.h"
#include "state/save_snapshot.h"
#include "state/save_variables.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "state/system_variables.h"
#include "state/variable_store.h"
#include "world/map_scene.h"
#include "world/game_player.h"
#include "world/map_change.h"
#include "world/map_state.h"

namespace {

// Doubling a position from the database wraps as the game's arithmetic does.
int32_t doubled(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) * 2u); }

void reloadGameBasicData() {
  // The copy in the data folder is tried first; Game.dat beside the program is read only when that
  // load returns 0.
  if (loadGameBasicData(exeFolder + dataFolderName + "BasicData/Game.dat", false) == 0)
    loadGameBasicData(exeFolder + "Game.dat", true);
}

void loadCommonEventsOrQuit() {
  importedCommonFiles.clear();
  commonEventIndexByName.clear();
  // The list restarts with one default entry before the file is read. A load returning 0 ends the
  // program with the error exit status.
  commonEvents.assign(1, CommonEvent{});
  if (loadCommonEvents("BasicData/CommonEvent.dat") == 0) shutDown(errorExitStatus());
  rebuildCommonEventIndexByName();
}

void resetSound() {
  // playSound gets -1 for each of the three kinds, and updateSound runs three times, before every
  // kit sound is deleted. The sound tables are then sized for the fresh manager.
  for (int kind = 0; kind < 3; ++kind) playSound(kind, -1, 0, 0, -1);
  for (int i = 0; i < 3; ++i) updateSound();
  kitDeleteAllSounds(0);
  soundManager = SoundManager();
  sizeSoundTables();
  updateSound();
}

void restartReplayRecord() {
  saveJustLoaded = 0;
  if (replayPlayback) {
    // A recording starts with its seed, so playback restarts from it.
    if (!replayRecorder.values.empty()) nextRandom(2, static_cast<uint32_t>(replayRecorder.values.front()));
  } else {
    replayRecorder = ReplayRecorder();
  }
}

void sizeTemporarySoundSlots() {
  // loadDatabases appends 10 spare entries to System Database types 1 to 3.
  for (int kind = 0; kind < 3; ++kind) {
    // With 25 entries in a type the base is 15, the first of the 10 spare entries.
    const int32_t count = getDatabaseDataCount(systemDatabase, kind + 1);
    screenState.tempSoundSlotBase[static_cast<size_t>(kind)] = count - 10;
    screenState.tempSoundSlotsUsed[static_cast<size_t>(kind)] = 0;
  }
}

// The hero follows the game's character settings; other pattern counts
// keep the hero's own patterns.
void applyHeroSettings() { player.applyCharacterSettings(); }

void renewGameState() {
  // The fresh ScreenState must exist before the sound slots are written into it.
  screenState = ScreenState();
  sizeTemporarySoundSlots();
  changeableDatabase = Database();
  loadDatabase(changeableDatabase, kChangeableDatabaseStem);
  variableStore = VariableStore();
  systemState = SystemState();
  mainInterpreter = EventInterpreter();
  player = Game_Player();
  // Set after the player is replaced, so the new hero carries the graphic.
  setCharacterGraphic(player, gameBasicData.heroGraphic());
  mapState = MapState();
  clearMapFailure();
  resetMapState();
  pictureList = PictureList();
  resetInputState();
  // Linked only after variableStore was replaced, since the assignment would overwrite the link.
  // System variables 1–4 are written through it afterwards.
  variableStore.linkedSystemState = &systemState;
  for (int32_t n = 1; n <= 4; ++n) writeSystemVariable(variableStore, n, -1);
  applyHeroSettings();
}

void applyFrameSkipSetting() {
  // Clamped to 0–2 and written back to the settings: 5 becomes 2.
  gameIniSettings.frameSkip = std::clamp(gameIniSettings.frameSkip, 0, 2);
  systemState.frameSkipLevel = gameIniSettings.frameSkip;
  systemState.drawRateFactor = drawRateOfFrameSkip(gameIniSettings.frameSkip);
}

void requestStartPosition() {
  // Scene 1 runs the map frames. Map id -1 means no map counts as loaded. The target comes from
  // System Database type 7, entry 0, fields 0–2, with x and y doubled.
  screenState.sceneState = 1;
  mapState.mapId = -1;
  screenState.transferRequested = 0;
  screenState.transferMapId = getDatabaseInt(systemDatabase, 7, 0, 0);
  screenState.transferX = doubled(getDatabaseInt(systemDatabase, 7, 0, 1));
  screenState.transferY = doubled(getDatabaseInt(systemDatabase, 7, 0, 2));
}

}  // namespace

void titleResetPass(MapScene& scene) {
  // Every graphic, kit graph and soft image of the previous run is released before anything is
  // loaded again.
  kitSetDrawTarget(-2);
  releaseAllGraphics();
  kitDeleteAllGraphs(0);
  kitDeleteAllSoftImages();
  clearMaskScreen();
  screenState.createTransitionBuffers();
  clearPictures(pictureList, 1);
  prepareSceneWindows(scene);

  reloadGameBasicData();
  // Bytes 18 and 19 of Game.dat are copied for the frame body and the debug window.
  drawFilterMode = gameBasicData.byteAt(18);
  kitSetAlwaysRun(gameBasicData.byteAt(19));
  alwaysRunSetting = gameBasicData.byteAt(19);
  kitShowMouseCursor(systemState.mouseCursorVisible);

  loadCommonEventsOrQuit();
  setWindowTitle(2);
  resetSound();
  restartReplayRecord();

  // Start-up loaded the databases for the first pass already.
  if (firstPass == 0 || testPlay) loadDatabases(false);
  // Cleared so that every later pass reads the databases.
  firstPass = 0;

  selectDefaultFont();
  loadIcons();
  screenState.createTransitionBuffers();
  renewGameState();
  applyFrameSkipSetting();
  // Changes scripts made to saves this frame reach their files, and a save
  // that only the cache holds (its write refused or still on its way) is
  // still its slot's in the new game.
  flushDirtySaves();
  resetSaveManagerForNewGame(saveManager);
  requestStartPosition();

  screenState.createTransitionBuffers();
  loadTileSets(mapState.tileSets);
  // Test play starts in the information title; otherwise -10 makes the next drawn frame write the
  // plain title.
  if (testPlay) {
    buildDatabaseNameMaps();
    screenState.titleBarMode = 1;
  } else {
    screenState.titleBarMode = -10;
  }
  setWindowTitle(3);
  precompileCommonEvents();
  setWindowTitle(4);
  setUpInterpreter(mainInterpreter, 1);
  linkDatabases();
}

void runSceneLoop(MapScene& scene) {
  while (kitProcessMessages() == 0) {
    // The scene value is checked against the table, so an out-of-range value or empty entry calls
    // nothing and the loop goes on.
    const int32_t scene_ = screenState.sceneState;
    if (scene_ >= 0 && scene_ < static_cast<int32_t>(scene.sceneTable.size()) && scene.sceneTable[static_cast<size_t>(scene_)])
      scene.sceneTable[static_cast<size_t>(scene_)](scene);
    if (screenState.sceneState == 0) {
      // Marked before the pass so later code can see that the state was replaced.
      screenState.stateReplaced = 1;
      titleResetPass(scene);
    } else if (screenState.sceneState == -1) {
      break;
    }
  }
  // Only a map failure that really ends the run makes it an error; one
  // the game got over (a load that went on without its map) does not.
  if (screenState.sceneState == -1 && mapFailureEndsScene()) noteRunEndedBy(errorExitStatus());
}

void runMapScene(MapScene& scene) { runFrames(scene); }

namespace {
void restoreGraphics(int mode) {
  // Skins of windows currently open are reloaded before the shared graphics.
  if (activeChoiceWindow) loadChoiceSkins(*activeChoiceWindow);
  if (activeMessageWindow) loadMessageSkin(*activeMessageWindow);
  ReLoadGraphic(mode);
  loadIcons();
  reloadPictureGraphics(mode);
  screenState.createTransitionBuffers();
  screenState.loadTransitionRule(-2, 0, 0);
  // Set last, once every image and transition buffer has been made again.
  screenState.graphicsRestored = 1;
}
}  // namespace

void restoreLostGraphics() { restoreGraphics(0); }
void reloadAllGraphics() { restoreGraphics(1); }
