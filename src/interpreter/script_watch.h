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
// with the same report, and the frame's other scripts wait for the next
// frame. The bound counts the scripts' own time: not the player's time in
// a box or a report, nor time the process was stopped.

#include <cstdint>

#include "platform/attention.h"
#include "state/screen_state.h"

// Far beyond any frame of a sound game (a frame lasts 16 ms), yet short
// enough that a game stuck in slow steps still answers.
inline constexpr int64_t kFrameScriptTimeBoundUs = 10'000'000;
// Past this much time in one frame the window's events are looked through
// for a close at each check, so that its close button is seen while a
// script runs.
inline constexpr int64_t kPumpWindowAfterUs = 250'000;

// On while the frame loop runs frames: the attention ticks come and the
// time bound holds, measured from the frame's start (`updateTimes[0]` of
// `screenState`). Off, only a close is looked for. Either way the state of
// an earlier close or frame is forgotten.
void watchFrameScripts(bool on);

// Set once a close was seen while scripts ran: every script of the frame
// stops before its next step.
extern bool scriptsStopForClose;
// The start of the frame whose scripts used up the time bound.
extern int64_t scriptsHeldFrameStart;

// The checks behind the flag; clears it.
void checkScriptWatch();

inline void lookAtScriptWatch() {
  if (kitAttentionRaised()) [[unlikely]]
    checkScriptWatch();
}

// True when no script may take another step in this frame: the program is
// closing, or the frame's scripts used up the time bound.
inline bool frameScriptsHeld() {
  return scriptsStopForClose || scriptsHeldFrameStart == screenState.updateTimes[0];
}

// The step-limit pause has been given. When the time bound brought it, the
// frame's other scripts wait for the next frame; a pause at the step count
// leaves them the rest of the frame's time.
void noteStepLimitPause();
