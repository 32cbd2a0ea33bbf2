#include "app/frame_loop.h"

#include <cstdio>
#include <cstdlib>

#include "app/frame_body.h"
#include "app/frame_counters.h"
#include "app/function_keys.h"
#include "core/frame_timing.h"
#include "core/screen_geometry.h"
#include "interpreter/script_watch.h"
#include "media/choice_window.h"
#include "media/message_window.h"
#include "media/midi_player.h"
#include "media/sound_manager.h"
#include "media/sound_play.h"
#include "platform/clock.h"
#include "platform/draw_state.h"
#include "platform/input_devices.h"
#include "platform/movie.h"
#include "platform/window.h"
#include "state/input_state.h"
#include "state/replay_recorder.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "world/map_scene.h"

namespace {

int64_t frameLimit = -1;
int64_t frameCount = 0;
bool exitAfterFirstFrame = false;

bool windowStillOpen() { return kitProcessMessages() == 0; }

// A pad whose first hat does not read centred at rest cannot be trusted
// for directions.
void checkPadHat() {
  kitProcessMessages();
  inputState.povTrusted = 1;
  kitProcessMessages();
  KitJoypadDirectInputState pad{};
  if (kitGetJoypadDirectInputState(1, &pad) == 0 && pad.pov[0] != 0xFFFFFFFFu) inputState.povTrusted = 0;
}

void countFrameTowardsLimit() {
  ++frameCount;
  if (frameLimit >= 0 && frameCount >= frameLimit) kitRequestClose();
}

// While frames run, a close reaches a script that holds the frame, and the
// frame's scripts are bounded in time.
struct FrameScriptWatch {
  FrameScriptWatch() { watchFrameScripts(true); }
  ~FrameScriptWatch() { watchFrameScripts(false); }
  FrameScriptWatch(const FrameScriptWatch&) = delete;
  FrameScriptWatch& operator=(const FrameScriptWatch&) = delete;
};

void leaveForReset(MapScene& scene) {
  resetMessage(scene.messageWindow);
  closeChoice(scene.choiceWindow);
  callMidi(getMidiPlayer().stop, 0);
  stopSe(0);
  releaseSounds(true);
}

}  // namespace

void setFrameLimit(int64_t frames) {
  frameLimit = frames;
  frameCount = 0;
}

int64_t framesRun() { return frameCount; }

void setExitAfterFirstFrame(bool on) { exitAfterFirstFrame = on; }

void runFrames(MapScene& scene) {
  FrameTiming& timing = scene.timing;
  FramePacingRun run;
  const FrameScriptWatch watch;
  startFrameTiming(timing, run, frameUnit);
  resetSceneSprites(scene);
  checkPadHat();

  while (kitProcessMessages() == 0) {
    paceFrame(timing, run, systemState.framesPerSecond, systemState.drawRateFactor, screenState.frameDebt,
              windowStillOpen);
    if (timing.flipPending == 1) {
      kitFlipScreen();
      if (exitAfterFirstFrame) {
        std::fflush(nullptr);
        std::_Exit(0);
      }
      // The first frame is out: the MIDI font, held back so as not to slow
      // it, may be read now.
      wantMidiFont();
    }
    pollInput();
    // Movies take the frame's clock once, before anything reads or draws them.
    kitUpdateMovies();

    if (replayPlayback && replayFinished) {
      replayPlayback = 0;
      replayFinished = 0;
      screenState.sceneState = 0;
      resetMessage(scene.messageWindow);
      closeChoice(scene.choiceWindow);
      return;
    }

    auto& times = screenState.updateTimes;
    for (size_t i = times.size() - 1; i > 0; --i) times[i] = times[i - 1];
    times[0] = kitGetUs();

    updateAndDrawFrame(scene);
    countFrameTowardsLimit();
    if (screenState.sceneState == -1) return;

    handleFunctionKeys();
    updateFrameCounters(true);
    if (screenState.sceneState != 1) {
      leaveForReset(scene);
      return;
    }
    chooseReplayInterval(timing, replayPlayback, inputState.decideKeyHeld, inputState.subKeyHeld);
    if (replayPlayback && inputState.cancelKeyHeld) replayFinished = 1;
  }
}
