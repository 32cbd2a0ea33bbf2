#pragma once
// Shapes in one colour (0x..RRGGBB, as kitMakeColor gives) under the draw
// state: blend mode, brightness and mask apply as to graphs.

#include <cstdint>

// [x1, x2) x [y1, y2), corners in any order; unfilled: a one-pixel outline
// inside that rectangle.
int kitDrawBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill);
// From (x1, y1) up to, not including, (x2, y2); thicker lines are drawn as
// a rectangle of that width around the segment.
int kitDrawLine(int x1, int y1, int x2, int y2, uint32_t colour, int thickness = 1);
// An ellipse about (cx, cy); unfilled: a ring `thickness` pixels wide.
// A radius of 0 or less draws nothing.
int kitDrawOval(int cx, int cy, int rx, int ry, uint32_t colour, int fill, int thickness = 1);
int kitDrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour, int fill);

// For the text layer: blends a coverage bitmap (one byte per pixel, 0 none
// to 255 full) in a colour at (x, y), as a graph in that colour whose alpha
// is the coverage would be drawn with transparency.
int kitDrawCoverage(int x, int y, const uint8_t* coverage, int width, int height, int pitch, uint32_t colour);
