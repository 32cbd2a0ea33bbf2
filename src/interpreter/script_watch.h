#pragma once
// Keeps a frame's scripts from holding the player for ever. The step budget
// alone does not: a step that writes and syncs a file, saves the game or
// copies a large text costs milliseconds, and five million of them take
// days. Between steps that may be slow (a command's handler, a pass of the
// run loop, one destination of a range) the scripts look at the platform's
// attention flag, one load; when it is up, checkScriptWatch asks whether
// the program was told to close and how long the frame has run.
//
// A close (the window's close button, SIGINT, SIGTERM) stops the frame's
// scripts at once and ends the game as a close does. A frame whose scripts
// pass the time bound has its running script paused as at the step limit,
// with the same report, and the game goes on.

#include <cstdint>

#include "platform/attention.h"

// Far beyond any frame of a sound game (a frame lasts 16 ms), yet short
// enough that a game stuck in slow steps still answers.
inline constexpr int64_t kFrameScriptTimeBoundUs = 10'000'000;
// Past this much time in one frame the window's events are pumped at each
// check, so that its close button is seen while a script runs.
inline constexpr int64_t kPumpWindowAfterUs = 250'000;

// On while the frame loop runs frames: the attention ticks come and the
// time bound holds, measured from the frame's start (`updateTimes[0]` of
// `screenState`). Off, only a close is looked for. Either way the state of
// an earlier close is forgotten.
void watchFrameScripts(bool on);

// Set once a close was seen while scripts ran: every script of the frame
// stops before its next step.
extern bool scriptsStopForClose;

// The checks behind the flag; clears it.
void checkScriptWatch();

inline void lookAtScriptWatch() {
  if (kitAttentionRaised()) [[unlikely]]
    checkScriptWatch();
}

// The step-limit pause gives the scripts after it the whole time bound again.
void restartScriptTimeBound();
