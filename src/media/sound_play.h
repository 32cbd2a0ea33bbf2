#pragma once
// Playing, stopping and fading. playSound is the one request for every
// sound: start, replace or stop the BGM or BGS with a cross-fade, restart
// the current BGM at a position, or queue an SE with a delay and a group.
// updateSound runs once a frame and carries fades forward, starts queued
// SEs and removes finished ones.
//
// Volumes are on a 0..100 scale; the kit gets trunc(volume x
// volumeFactor). Fades and delays count game frames of `frameUnit` ticks.

#include <cstdint>

// kind 0 BGM, 1 BGS, 2 SE; item -1 (or 65535) stops the kind. fade: the
// cross-fade in frames for BGM and BGS, the start delay for an SE; a
// negative value counts as 0. startMs: where BGM and BGS start (0 from the
// top). group: SE only; 0 plays the listed sound itself, other values a
// duplicate of it; a stop with group -1 stops every SE. An item the System
// Database does not hold is reported: a BGM or BGS then stops, an SE is
// dropped.
void playSound(int kind, int32_t item, int32_t fade, int32_t startMs, int32_t group);
void updateSound();
// Group -1: every SE; 0 also stops every listed SE and the file-name SEs
// that lost their slot.
void stopSe(int32_t group);
// The choice window's cursor and decision sounds: an SE item with a file.
void playListedSe(int32_t item);

// The kit level of a volume on the 0..100 scale.
int soundLevel(double volume);
// The frequency for a tempo percent of a handle; -1 (the file's own) for a
// tempo of 0 or less.
int soundFrequency(int32_t handle, int32_t tempo);
