#pragma once
// The pictures' part of every frame: all pictures advance by one frame's
// time (also in frames that are not drawn) and finished ones leave the
// list; in drawn frames they are drawn in four layers chosen by number,
// around the map scene and the message windows. Within a layer a higher
// number is drawn over a lower one.

#include <cstdint>

// The signed layer argument of drawPictureLayer.
using PictureLayer = int32_t;

// Every record is updated exactly once; records erased with nothing queued
// leave the list (each remaining record moves at most once), the index is
// rebuilt and images no record uses any more are released.
void updatePictures();

// Layer -2: numbers -100,000 and below; -1: -99,999 to -1; 0: 0 to 99,999;
// 1: 100,000 and above; any other layer draws nothing. Afterwards the mask
// screen, when it exists, no longer applies to later drawing.
// A close (the window's button, SIGINT, SIGTERM) stops it before its next
// picture.
void drawPictureLayer(PictureLayer layer);

// Whether drawing should stop because the program is closing: a close seen
// now or by the frame's scripts, or a scene that ends. The frame loop then
// ends the game in order. Long text walks ask it too.
bool pictureDrawingStopsForClose();
