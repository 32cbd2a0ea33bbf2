/*
 * Runs one frame of the map scene and draws it. updateAndDrawFrame first handles a pending
 * transfer and a replaced game state, then updates everything in one of two orders picked by the
 * data version. It flushes saves and applies tileset requests, and calls drawFrame only when the
 * frame timing allows drawing. A sound that was played by file name is kept across a state
 * replacement by writing it back into the first temporary sound slot. drawnFrames counts each
 * drawFrame call until resetFramesDrawn clears it.
 */
#include "app/frame_body.h"

#include <algorithm>

#include "app/debug_window.h"
#include "app/title_bar.h"
#include "app/startup.h"
#include "core/globals.h"
#include "core/out_of_memory.h"
#include "core/screen_geometry.h"
#include "data/common_events.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/interpreter_run_loop.h"
#include "interpreter/common_event_precompile.h"
#include "interpreter/parallel_common_events.h"
#include "interpreter/text_input_box.h"
#include "media/graphic_registry.h"
#include "media/choice_window.h"
#include "media/message_window.h"
#include "media/sound_loading.h"
#include "media/sound_manager.h"
#include "media/sound_play.h"
#include "net/download_poll.h"
#include "pictures/pictures.h"
#include "platform/clock.h"
#include "platform/draw_graph.h"
#include "platform/draw_state.h"
#include "platform/primitives.h"
#include "platform/window.h"
#include "state/save_variables.h"
#include "state/save_writes.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "world/map_scene.h"
#include "world/game_player.h"
#include "world/map_state.h"

namespace {

// Counts each call to drawFrame; read by framesDrawn and cleared by resetFramesDrawn.
int64_t drawnFrames = 0;

// A sound played by file name survives a state replacement in the first
// temporary slot of its kind; the item to play again, -1 for none.
int32_t keepSoundPlayedByFile(int kind, int32_t item, const std::string& file, int32_t volume, int32_t tempo,
                              int32_t balance) {
  const size_t k = static_cast<size_t>(kind);
  // An item below the temporary slot base is an ordinary database sound and is kept as it is; -3
  // and items at or above the base were played by file name. Example: base 100, item 5 returns 5,
  // while item 103 is re-registered.
  if (item != -3 && item < screenState.tempSoundSlotBase[k]) return item;
  // With no file name the sound cannot be rebuilt, so -1 stands for nothing to play.
  if (file.empty()) return -1;
  const int32_t slot = screenState.tempSoundSlotBase[k];
  // Database types are one above the kind: kind 0 (BGM) writes type 1 and kind 1 (BGS) writes type
  // 2, with the file in field 0 and volume, tempo and balance in fields 1 to 3.
  const int type = kind + 1;
  setDatabaseString(systemDatabase, type, slot, 0, file);
  setDatabaseInt(systemDatabase, type, slot, 1, volume);
  setDatabaseInt(systemDatabase, type, slot, 2, tempo);
  setDatabaseInt(systemDatabase, type, slot, 3, balance);
  loadSoundFile(kind, slot, file);
  soundManager.itemHandles[k][slot] = fileSoundHandle(kind, file);
  // The slot base is reused as the slot, and the used count grows by one per kept sound.
  screenState.tempSoundSlotsUsed[k] += 1;
  return slot;
}

void rebuildAfterStateReplacement(MapScene& scene) {
  screenState.stringInputActive = 0;
  systemState.stringInputState = -1;
  closeChoice(scene.choiceWindow);
  releaseAllGraphics();
  resetSceneSprites(scene);
  loadChoiceSkins(scene.choiceWindow);
  resetMessage(scene.messageWindow);
  loadMessageSkin(scene.messageWindow);

  // The items are read before being overwritten with -100, because keepSoundPlayedByFile needs the
  // item that was actually playing.
  int32_t bgm = systemState.bgmItem;
  int32_t bgs = systemState.bgsItem;
  screenState.stateReplaced = 0;
  saveJustLoaded = 0;
  systemState.bgmItem = -100;
  systemState.bgsItem = -100;
  bgm = keepSoundPlayedByFile(0, bgm, systemState.bgmFile, systemState.bgmVolumePlayed, systemState.bgmTempoPlayed,
                              systemState.bgmBalancePlayed);
  bgs = keepSoundPlayedByFile(1, bgs, systemState.bgsFile, systemState.bgsVolumePlayed, systemState.bgsTempoPlayed,
                              systemState.bgsBalancePlayed);
  playSound(0, bgm, 20, 0, -1);
  playSound(1, bgs, 20, 0, -1);

  // Databases are linked before the common events load and precompile, and the map reload and
  // interpreter setup come after that, ahead of updateMap.
  linkDatabases();
  if (commonEvents.empty()) commonEvents.assign(1, CommonEvent{});
  loadCommonEvents("BasicData/CommonEvent.dat");
  precompileCommonEvents();
  if (screenState.mapReloadPending) {
    reloadMapTiles(mapState, mapState.mapId);
    screenState.mapReloadPending = 0;
  }
  setUpInterpreter(mainInterpreter, 1);
  // restoringSavedMap is set only for the length of this updateMap call.
  restoringSavedMap = 1;
  updateMap();
  restoringSavedMap = 0;
  // Clears and flips once so the screen shows nothing stale before the next drawn frame.
  if (screenState.clearAfterRebuild != 0) {
    kitClearDrawTarget();
    kitFlipScreen();
    screenState.clearAfterRebuild = 0;
  }
}

bool frameEndsEarly() {
  // True once a save has been loaded, the state replaced or the scene ended (sceneState -1) during
  // the interpreters; both update orders then skip the rest of the frame.
  return saveJustLoaded || screenState.stateReplaced || screenState.sceneState == -1;
}

void countDownTransition() {
  screenState.transitionTimeLeft = std::max(-10, screenState.transitionTimeLeft - frameUnit);
  // Draw time is counted from the time left that was just lowered, so it ends up two frame units
  // below the old time left, floored at -10 like the other.
  screenState.transitionDrawTimeLeft = std::max(-10, screenState.transitionTimeLeft - frameUnit);
}

void clipCursorAndUpdateEffects() {
  if (kitIsWindowActive() != 0) screenState.clipMouseCursor(-1);
  systemState.updateScreenEffects();
}

void updateWindowsAndMedia(MapScene& scene) {
  updateChoiceWindow(scene.choiceWindow);
  updateMessageWindow(scene.messageWindow);
  updatePictures();
  updateSound();
}

// Games of data version 231 or more move the hero and scroll before the
// interpreters run; older ones after.
bool updateCurrentOrder(MapScene& scene) {
  // The current order moves the player with updatePlayer(0, 1) before the interpreters and
  // updatePlayer(1, 0) after them. Scrolling and the download poll come first, so they still run
  // on a frame that ends early.
  updateMap();
  updatePlayer(0, 1);
  scrollPanorama(scene);
  scrollFog(scene);
  pollDownload();
  runInterpreter(mainInterpreter);
  runParallelCommonEvents(mapState.parallelCommons, mapState.mapId);
  if (frameEndsEarly()) return false;
  updatePlayer(1, 0);
  if (screenState.transferRequested) transferMap(scene);
  updateWindowsAndMedia(scene);
  countDownTransition();
  clipCursorAndUpdateEffects();
  return true;
}

// The old order runs the interpreters first and does both player steps in one updatePlayer(1, 1).
// Scrolling and the download poll come last, so an early end skips them.
bool updateOldOrder(MapScene& scene) {
  updateMap();
  runInterpreter(mainInterpreter);
  runParallelCommonEvents(mapState.parallelCommons, mapState.mapId);
  if (frameEndsEarly()) return false;
  updatePlayer(1, 1);
  if (screenState.transferRequested) transferMap(scene);
  updateWindowsAndMedia(scene);
  countDownTransition();
  clipCursorAndUpdateEffects();
  scrollPanorama(scene);
  scrollFog(scene);
  pollDownload();
  return true;
}

void drawTextInputBoxes() {
  drawTextInputBox(mainInterpreter);
  // Only the first interpreter of each map event and each parallel common event has its text input
  // box drawn.
  for (Game_Event& event : mapState.events)
    if (!event.interpreters.empty()) drawTextInputBox(event.interpreters.front());
  for (ParallelCommonEntry& entry : mapState.parallelCommons)
    if (!entry.interpreters.empty()) drawTextInputBox(entry.interpreters.front());
}

int clampChannel(int value) { return std::clamp(value, 0, 255); }

void drawFrame(MapScene& scene) {
  // Tells the frame loop there is a new frame to present; updateAndDrawFrame cleared it before
  // calling here.
  scene.timing.flipPending = 1;
  ++drawnFrames;
  const int64_t t0 = kitGetUs();
  systemState.applyScreenFilters(0);
  kitClearDrawTarget();
  scene.timing.drawAccumulator = 0.0f;
  kitSetDrawFilter(0);

  // While a transition is held, only the transition is drawn; the map, pictures and windows are
  // not.
  if (screenState.transitionHold) {
    screenState.drawTransition();
  } else {
    const int red = systemState.toneRed, green = systemState.toneGreen, blue = systemState.toneBlue;
    // Only non-positive tone channels darken: each becomes 255 plus its value and a positive one
    // stays 255. Example: tone (-55, 30, 0) gives brightness (200, 255, 255); when all three are
    // positive the brightness is left as it was.
    if (red <= 0 || green <= 0 || blue <= 0)
      kitSetDrawBrightness(red > 0 ? 255 : 255 + red, green > 0 ? 255 : 255 + green, blue > 0 ? 255 : 255 + blue);
    if (systemState.mapVisible) {
      drawMapScene(scene);
    } else {
      kitSetBlendMode(0, 255);
      kitDrawGraph(0, 0, screenState.savedScreenBuffer(), 0);
    }
    systemState.applyScreenTone(1, 0);
    kitSetDrawBrightness(255, 255, 255);
    kitSetDrawFilter(drawFilterMode);
    kitSetBlendMode(2, 255);
    kitDrawBox(0, 0, 1, 1, 0, 1);
    kitSetBlendMode(0, 255);
    systemState.applyScreenFilters(1);

    if (systemState.captureScreen(1) == 1) releasePictureImage("<MAP_SCREENSHOT>");
    drawPictureLayer(0);
    kitSetDrawBrightness(255, 255, 255);
    drawMessageCursor(scene.messageWindow);
    drawChoiceWindow(scene.choiceWindow);
    drawPictureLayer(1);
    kitSetDrawFilter(0);
    drawScreenFlash();
    screenState.drawTransition();
    drawTextInputBoxes();
  }

  updateTitleBar();
  systemState.applyScreenFilters(2);
  if (debugLogChanged) refreshDebugWindow();
  screenState.characterGraphicsChanged = 0;
  screenState.spriteReloadRequest = 0;
  // Drawing time in microseconds, from t0 taken at the start of this function.
  screenState.drawTime = kitGetUs() - t0;
}

void refreshSceneTileset(MapScene& scene) {
  refreshTileset(scene);
  // The tileset graphics are reloaded only in tile graphics mode 1.
  if (systemState.tileGraphicsMode == 1) loadTilesetGraphics(scene);
}

// Quarter pixels to pixels, truncating toward zero.
int32_t toPixels(int32_t quarterPixels) { return quarterPixels / 4; }

}  // namespace

int64_t framesDrawn() { return drawnFrames; }
void resetFramesDrawn() { drawnFrames = 0; }

void drawScreenFlash() {
  // A flash without a length has nothing to fade over.
  if (systemState.flashFramesLeft <= 0 || systemState.flashFrames <= 0) return;
  // Opacity is the share of frames left, scaled to 255 in 64 bits so the product cannot overflow.
  // Example: 10 of 30 frames left gives 85; more frames left than the length is capped at 255.
  const int64_t opacity = static_cast<int64_t>(systemState.flashFramesLeft) * 255 / systemState.flashFrames;
  kitSetBlendMode(1, static_cast<int>(std::min<int64_t>(opacity, 255)));
  kitSetDrawBrightness(255, 255, 255);
  kitDrawBox(0, 0, screenWidth, screenHeight,
             kitMakeColor(clampChannel(systemState.flashRed), clampChannel(systemState.flashGreen),
                          clampChannel(systemState.flashBlue)),
             1);
  kitSetBlendMode(0, 255);
}

void updateAndDrawFrame(MapScene& scene) {
  // A map id of -1 means no map is loaded yet, so a transfer runs before anything else.
  if (mapState.mapId == -1) transferMap(scene);
  if (screenState.sceneState == -1) return;
  if (screenState.stateReplaced) rebuildAfterStateReplacement(scene);

  // Wraps the counter back to 0 after 9,999,999.
  systemState.frameCounter = (systemState.frameCounter + 1) % 10'000'000;
  // A failure the game went on from let the room for the end go.
  holdOutOfMemoryReserve();
  if (screenState.graphicsRestored) {
    screenState.graphicsRestored = 0;
    refreshSceneTileset(scene);
  }

  // Data version 231 and later use updateCurrentOrder, older data uses updateOldOrder; a false
  // result means frameEndsEarly ended the frame, so there is no save flush and no drawing.
  const bool completed = gameDataVersion() >= 231 ? updateCurrentOrder(scene) : updateOldOrder(scene);
  if (!completed) return;

  flushDirtySaves();
  // A save that failed on its way to the disk is reported by the frame
  // after the writer has finished it.
  reportFinishedSaveWrites();
  // Chip settings and tileset changes of this frame show in its drawing.
  if (screenState.tilesetRefreshRequest) {
    screenState.tilesetRefreshRequest = 0;
    refreshSceneTileset(scene);
  }
  // The frame loop stores the frame's start time in updateTimes[0], and this turns it into the
  // time the update took.
  screenState.updateTimes[0] = kitGetUs() - screenState.updateTimes[0];
  // The display position is in quarter pixels. Example: displayX 1030 gives a draw origin of 257,
  // and -3 gives 0 because the division truncates.
  scene.drawOriginX = toPixels(mapState.displayX);
  scene.drawOriginY = toPixels(mapState.displayY);
  if (screenState.characterGraphicsChanged) reloadChangedCharacterSprites(scene);

  scene.timing.flipPending = 0;
  // Draws only when the frame timing allows it (drawFlag 1) and drawing is not suppressed.
  if (scene.timing.drawFlag == 1 && screenState.drawSuppressed == 0) drawFrame(scene);
}
