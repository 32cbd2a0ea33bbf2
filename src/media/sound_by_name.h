#pragma once
// Sounds named by file instead of a System Database item. The file goes into
// its kind's file-name cache and the next of the kind's ten temporary slots,
// which playSound then plays like a listed item. A request for the BGM or
// BGS already playing changes its volume and tempo in place instead, and
// "INITIALIZE" resets the whole sound manager.
//
// The request text: line 1 the file name below the data folder; further
// lines override the arguments: line 2 the volume percent, line 3 the tempo
// percent, the rest the loop start in ms. Carriage returns are dropped.

#include <cstdint>
#include <string>

// Results of runSoundCommand besides a slot number.
inline constexpr int32_t kSoundNameUnusable = -1;  // the caller stops the kind
inline constexpr int32_t kSoundNameDone = -10;     // nothing more to do

int32_t runSoundCommand(int kind, int32_t fade, int32_t loopStartMs, int32_t volume, int32_t tempo, int32_t startMs,
                        std::string name);
