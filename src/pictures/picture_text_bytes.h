#pragma once
// The bytes that text pictures hold for their texts, bounded like the texts
// of waiting delayed commands. A text picture keeps its text three times
// over (the text, the text of the last layout and the text walked) and its
// kept drawing; a range show or a copy of a long text multiplies that by
// every picture, and a loop of them would take every byte of memory.

#include <cstdint>

#include "pictures/picture.h"

// Room for two texts of the longest a string operation makes, each held
// three times by its picture.
inline constexpr int64_t kMaxPictureTextBytes = int64_t{384} << 20;

// The heap bytes one picture holds for its text.
int64_t pictureTextBytes(const Picture& picture);

// True when `addedBytes` more fit beside what the pictures hold, and counts
// them then; otherwise notes the refusal for takePictureTextRefusal. Adding
// nothing always fits, and a negative count (a copy that frees more than it
// brings) gives bytes back.
bool admitPictureTextBytes(int64_t addedBytes);

// Lets the text of a picture that was erased at once go now rather than at
// the next per-frame update: an erased picture is drawn no more, so a copy
// counts only what it adds net of the texts it replaces. Counts nothing.
void dropErasedPictureText(Picture& picture);
// Whether a text was refused since the last call, which forgets it.
bool takePictureTextRefusal();

// The bytes the live pictures hold, counted afresh by the per-frame update;
// shows and copies add to them in between.
void notePictureTextBytes(int64_t bytes);
int64_t pictureTextBytesHeld();

// The report of a refused text, with the command's place when a script runs.
void reportPictureTextRefusal();
