#pragma once
// A text picture's drawing, kept. Laying a text out and walking it costs
// time by its length, every frame, whatever of it is on the screen: a
// standing picture of a long text would hold each frame for as long as it
// takes to walk. So the glyph draws that one walk makes are kept with
// everything the walk read (the text, the renderer's reveal and waits, the
// origin, angle and scales, the game's text settings and fonts), and while
// all of it stays the same, drawing the picture replays them: the kit's
// blend and brightness of the moment apply as to any draw.
//
// A walk that draws images or icons, meets a font the kit cannot use, or
// draws more glyphs than are worth keeping is not kept, and is walked again
// each time. Nor is a walk whose look changed at the walk before as well
// (a reveal, a move, a zoom, a turn): its drawing would be thrown away at
// the next frame, so it is walked as it would be with nothing kept, and
// only the look is noted, for the next walk to tell whether it stands.

#include <cstdint>

#include "pictures/picture.h"

// The most glyph draws a kept drawing holds; a rotated text draws every
// glyph, on the screen or not.
inline constexpr size_t kMaxKeptTextDraws = 8192;

// Draws the picture's text as drawText does, with the angle in radians and
// the two scales, or replays the kept drawing of the same walk.
void drawPictureText(Picture& picture, double angle, double scaleX, double scaleY);

// Drops the kept drawing and the noted look; anything that writes the
// picture's text calls it.
void forgetTextDrawing(Picture& picture);

// The heap bytes of the picture's kept drawing.
int64_t keptTextDrawingBytes(const Picture& picture);

// How many walks of text pictures were made, how many of them were noted
// to be kept, and how many drawings replayed.
int64_t pictureTextWalks();
int64_t pictureTextRecordings();
int64_t pictureTextReplays();
