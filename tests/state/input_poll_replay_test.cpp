/*
 * These tests cover replay recording and playback through pollInput. While not playing back, each
 * poll feeds the game-level inputs into replayRecorder, and the random seed becomes the first
 * stored value. During playback the recorded values replace the devices poll by poll, and only the
 * speed keys are still read from the keyboard. When the recording runs out, replayFinished is set,
 * one error line is reported, and later polls return before reading any input.
 */
#include <string>
#include <vector>

#include "core/error_report.h"
#include "core/random.h"
#include "input_poll_fixture.h"
#include "platform/key_codes.h"
#include "state/input_state.h"
#include "state_test_support.h"

namespace {

// Holds what the game sees in one poll, compared field by field with the defaulted equality.
struct GameInputs {
  uint8_t up, down, left, right, decide, cancel, sub, extra;
  int direction8, direction4;
  uint8_t decidePushed;
  bool operator==(const GameInputs&) const = default;
};

GameInputs gameInputs() {
  const InputState& in = inputState;
  return {in.upHeld,     in.downHeld,   in.leftHeld,  in.rightHeld,  in.decideHeld, in.cancelHeld,
          in.subHeld,    in.extraHeld,  in.direction8, in.direction4, in.decidePushed};
}

// Collects error report lines so the end of playback can be counted, and removes the hook before
// the base teardown.
class InputReplay : public InputPoll {
 protected:
  void SetUp() override {
    InputPoll::SetUp();
    reportLines.clear();
    setErrorReportHook(collectReportLine);
  }
  void TearDown() override {
    setErrorReportHook(nullptr);
    InputPoll::TearDown();
  }
};

TEST_F(InputReplay, RecordedPollsPlayBackFrameByFrame) {
  // The seed given here must come back as the first recorded value.
  nextRandom(2, 12345);
  replayRecorder = ReplayRecorder();
  // Device states per frame: keys held, pad buttons.
  struct Frame {
    std::vector<int> keys;
    uint32_t padButtons;
  };
  // Codes 200, 203, 205 and 208 are the arrow keys, going by their names in the key configuration
  // tests.
  std::vector<Frame> frames = {
      {{}, 0},
      {{200}, 0},
      {{200}, 0},
      {{200, 205}, 0},
      {{kitKeyZ}, 0},
      {{kitKeyZ, kitKeyX}, 0},
      {{kitKeyLeftShift, 208}, 0},
      {{}, 1u << 0},
      {{203}, 0},
  };
  for (int i = 0; i < 300; ++i) frames.push_back({{205}, 0});  // a run longer than 240 polls
  frames.push_back({{}, 0});

  pad.connected = true;
  std::vector<GameInputs> recorded;
  for (const Frame& f : frames) {
    keyboard.fill(0);
    for (int k : f.keys) hold(k);
    pad.buttons = f.padButtons;
    poll();
    recorded.push_back(gameInputs());
  }
  // Flushing writes the pending run so that the copy below holds every frame.
  replayRecorder.flushReplayRun();
  EXPECT_EQ(replayRecorder.values.front(), 12345);

  const ReplayRecorder recording = replayRecorder;

  // The same start as the recording: released devices in the polls before.
  holdOnly({});
  pad.buttons = 0;
  // Two released polls match the history the recording started from, so the pushed flags replay
  // identically.
  poll(2);

  // Play it back with other keys down: the game sees only the recording.
  replayRecorder = recording;
  // Reseeds from the recorded value, as at the start of the recording.
  nextRandom(2, static_cast<uint32_t>(replayRecorder.values.front()));
  replayPlayback = 1;
  replayFinished = 0;
  holdOnly({kitKeyA, 203});
  for (size_t i = 0; i < frames.size(); ++i) {
    poll();
    ASSERT_EQ(gameInputs(), recorded[i]) << "frame " << i;
  }
  // Exactly as many polls as were recorded leave playback unfinished and report nothing.
  EXPECT_EQ(replayFinished, 0);
  EXPECT_TRUE(reportLines.empty());
  EXPECT_EQ(replayRecorder.codes.size(), recording.codes.size());  // nothing recorded
}

TEST_F(InputReplay, PlaybackEndsAndThenPollsChangeNothing) {
  replayRecorder = ReplayRecorder();
  // One run of three polls with decide down.
  replayRecorder.append(3, replayDecide);
  replayPlayback = 1;
  for (int i = 0; i < 3; ++i) {
    poll();
    EXPECT_EQ(inputState.decideHeld, 1);
    // decideKeyHeld stays 0 because in playback only speed keys feed it.
    EXPECT_EQ(inputState.decideKeyHeld, 0);
  }
  // The fourth poll goes past the run: playback finishes, decide drops and one line is reported.
  poll();
  EXPECT_EQ(replayFinished, 1);
  EXPECT_EQ(inputState.decideHeld, 0);
  ASSERT_EQ(reportLines.size(), 1u);
  hold(kitKeyEnter);
  inputState.injectDecide = 1;
  // Later polls return early, so keys are not read and injectDecide is not consumed.
  poll();
  EXPECT_EQ(inputState.keys[kitKeyEnter], 0);  // returned at once
  EXPECT_EQ(inputState.injectDecide, 1);
}

// During playback, Enter, Kanji and Left Shift set the decide, cancel and sub key-held flags even
// while decide is disabled. They do not reach decideHeld or subHeld, the shift flag stays 0, and
// the device's 208 is ignored in favour of the recorded up.
TEST_F(InputReplay, PlaybackReadsTheSpeedKeysFromTheDevices) {
  replayRecorder = ReplayRecorder();
  replayRecorder.append(10, replayUp);
  replayPlayback = 1;
  inputState.decideEnabled = 0;  // the speed keys ignore enabling
  holdOnly({kitKeyEnter, kitKeyKanji, kitKeyLeftShift, 208});
  poll();
  EXPECT_EQ(inputState.decideKeyHeld, 1);
  EXPECT_EQ(inputState.cancelKeyHeld, 1);
  EXPECT_EQ(inputState.subKeyHeld, 1);
  EXPECT_EQ(inputState.decideHeld, 0);
  EXPECT_EQ(inputState.subHeld, 0);
  EXPECT_EQ(inputState.upHeld, 1);
  EXPECT_EQ(inputState.downHeld, 0);
  EXPECT_EQ(inputState.shiftHeld, 0);
  EXPECT_EQ(inputState.direction8, 8);
  holdOnly({kitKeyNumpadEnter});
  poll();
  EXPECT_EQ(inputState.decideKeyHeld, 0);  // not a speed key
}

}  // namespace
