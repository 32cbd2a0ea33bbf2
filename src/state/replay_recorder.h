#pragma once
// Records, poll by poll, the eight inputs that drive game logic as runs,
// together with the generator's seed, and plays a recording back in place
// of the devices.

#include <cstdint>
#include <vector>

// Bits of one poll's input byte.
enum ReplayInputBit : uint8_t {
  replayUp = 1 << 0,
  replayDown = 1 << 1,
  replayLeft = 1 << 2,
  replayRight = 1 << 3,
  replayDecide = 1 << 4,
  replayCancel = 1 << 5,
  replaySub = 1 << 6,
  replayExtra = 1 << 7,
};

// Entry codes: 1-249 a run of that many polls, 250 the seed, 251 a seed
// check; 0 an exhausted run; 252-255 ignored.
constexpr uint8_t replaySeedCode = 250;
constexpr uint8_t replaySeedCheckCode = 251;
constexpr int32_t replayLongestRun = 240;

struct ReplayInputs {
  uint8_t up = 0, down = 0, left = 0, right = 0, decide = 0, cancel = 0, sub = 0, extra = 0;
};

struct ReplayRecorder {
  uint8_t pendingBits = 0;
  int32_t runLength = 0;
  std::vector<uint8_t> codes;
  std::vector<int32_t> values;
  int32_t playPosition = 0;
  int32_t playedPolls = 0;

  // A fresh recording starts with the generator's current state.
  ReplayRecorder();

  // Appends the run in progress, if any.
  void flushReplayRun();
  // The recording step of one poll in normal play.
  void recordPoll(uint8_t inputBits);
  // One poll of playback; sets replayFinished once the entries run out.
  ReplayInputs playReplayInput();
  void append(uint8_t code, int32_t value);
};

extern ReplayRecorder replayRecorder;

// Save section G. The writer stores no recording (one byte, present = 0);
// the reader accepts one, with its entry count checked against the bytes
// left. False, with the buffer's overrun flag set, when the section is
// short; the recorder is then unchanged.
void writeReplayRecorder();
bool readReplayRecorder();
extern uint8_t replayPlayback;
extern uint8_t replayFinished;

// The input byte of eight held flags.
uint8_t replayInputBits(const ReplayInputs& inputs);
