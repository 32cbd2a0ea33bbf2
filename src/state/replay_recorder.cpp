/*
 * Records each poll's eight input flags as run-length entries in parallel codes and values vectors
 * and plays them back one poll per call. A code of 1-249 counts consecutive polls sharing the mask
 * in values. recordPoll extends or closes runs, flushReplayRun closes the open one, and playback
 * decrements counts in place, so a recording plays through once.
 */
#include "state/replay_recorder.h"

#include "core/error_report.h"
#include "core/random.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "state/save_buffer.h"

ReplayRecorder replayRecorder;
uint8_t replayPlayback = 0;
uint8_t replayFinished = 0;

ReplayRecorder::ReplayRecorder() { append(replaySeedCode, static_cast<int32_t>(nextRandom(1))); }

void ReplayRecorder::append(uint8_t code, int32_t value) {
  codes.push_back(code);
  values.push_back(value);
}

void ReplayRecorder::flushReplayRun() {
  if (runLength != 0) append(static_cast<uint8_t>(runLength), pendingBits);
  pendingBits = 0;
  runLength = 0;
}

void ReplayRecorder::recordPoll(uint8_t bits) {
  if (bits == pendingBits) {
    // A run that reaches replayLongestRun is written out; pendingBits stays, so further equal
    // polls start a new run.
    if (++runLength >= replayLongestRun) {
      append(static_cast<uint8_t>(replayLongestRun), pendingBits);
      runLength = 0;
    }
    return;
  }
  if (runLength != 0) append(static_cast<uint8_t>(runLength), pendingBits);
  pendingBits = bits;
  runLength = 1;
}

namespace {

ReplayInputs inputsOf(int32_t value) {
  auto bit = [value](uint8_t mask) { return static_cast<uint8_t>((value & mask) ? 1 : 0); };
  return ReplayInputs{bit(replayUp),     bit(replayDown),   bit(replayLeft), bit(replayRight),
                      bit(replayDecide), bit(replayCancel), bit(replaySub),  bit(replayExtra)};
}

}  // namespace

ReplayInputs ReplayRecorder::playReplayInput() {
  const auto count = static_cast<uint32_t>(codes.size());
  while (static_cast<uint32_t>(playPosition) < count) {
    const uint32_t at = static_cast<uint32_t>(playPosition);
    const uint8_t code = codes[at];
    // Example: entry (3, up|decide) yields up and decide for three calls as the count drops 3, 2,
    // 1, 0; at 0 it is stepped over like any non-run code.
    if (code >= 1 && code <= 249) {
      ReplayInputs inputs = inputsOf(values[at]);
      codes[at] = static_cast<uint8_t>(code - 1);
      ++playedPolls;
      return inputs;
    }
    // The first ten entries are not checked; a mismatch is reported but playback goes on.
    if (code == replaySeedCheckCode && at >= 10) {
      uint32_t current = nextRandom(1);
      if (current != static_cast<uint32_t>(values[at])) {
        reportError(true, formatMessage(translateUtf8("乱数シードが違います 保存=%d 現在=%d"), values[at],
                                        static_cast<int32_t>(current)));
      }
    }
    ++playPosition;
  }
  // Past the end each call reports, sets replayFinished and returns all flags 0.
  reportError(true, translateUtf8("リプレイデータが終了しました"));
  replayFinished = 1;
  ++playedPolls;
  return ReplayInputs{};
}

uint8_t replayInputBits(const ReplayInputs& in) {
  return static_cast<uint8_t>((in.up ? replayUp : 0) | (in.down ? replayDown : 0) | (in.left ? replayLeft : 0) |
                              (in.right ? replayRight : 0) | (in.decide ? replayDecide : 0) |
                              (in.cancel ? replayCancel : 0) | (in.sub ? replaySub : 0) |
                              (in.extra ? replayExtra : 0));
}

void writeReplayRecorder() { saveWriteByte(0); }

bool readReplayRecorder() {
  uint8_t present = 0;
  if (!saveReadByte(present)) return false;
  // A marker other than 1 leaves the recorder as it is.
  if (present != 1) return true;
  int32_t count = 0;
  if (!saveReadInt32(count)) return false;
  // A negative count becomes a large unsigned value, e.g. -1 gives 4294967295, which the size
  // check rejects.
  const auto entries = static_cast<uint32_t>(count);
  // Every entry takes at least two bytes; a count the rest of the section
  // cannot hold is damage, not a reason to allocate gigabytes.
  const int64_t left = static_cast<int64_t>(saveBuffer.size) - saveBuffer.position;
  if (static_cast<int64_t>(entries) * 2 > left) {
    saveBuffer.overrun = 1;
    return false;
  }
  // Reading into a copy leaves replayRecorder unchanged on failure; other members keep their
  // current values.
  ReplayRecorder read = replayRecorder;
  read.codes.assign(entries, 0);
  read.values.assign(entries, 0);
  for (uint32_t i = 0; i < entries; ++i) {
    uint8_t code = 0;
    if (!saveReadByte(code)) return false;
    read.codes[i] = code;
    // Codes from replaySeedCode up carry a four-byte value, runs a one-byte mask.
    if (code >= replaySeedCode) {
      int32_t value = 0;
      if (!saveReadInt32(value)) return false;
      read.values[i] = value;
    } else {
      uint8_t value = 0;
      if (!saveReadByte(value)) return false;
      read.values[i] = value;
    }
  }
  replayRecorder = std::move(read);
  return true;
}
