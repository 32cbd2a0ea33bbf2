#pragma once
// Drawing text onto the current draw target. Text goes through the
// compositor like any draw: blend mode, brightness, filter (for scaled and
// rotated text), the mask screen and the target's bounds apply.
//
// Texts are UTF-8. A line feed starts a new line one cell (the font size)
// lower at the starting x; carriage returns and other control characters
// take no room; bytes that start no valid character are skipped, so a text
// cut inside a character still draws. (x, y) is the top-left corner of the
// first character's cell; an edge reaches outside the cells.
// Colours are kitMakeColor values; their alpha is ignored. `vertical` is
// accepted for the kit's signature; text is always laid out horizontally.
// Results: 0, or -1 for a font handle that is no live font or a draw
// target that was released.

#include <cstdint>
#include <string_view>

// With the default font (see fonts.h).
int kitDrawText(int x, int y, std::string_view text, uint32_t colour, uint32_t edgeColour = 0);
int kitDrawTextWithFont(int x, int y, std::string_view text, uint32_t colour, int32_t font,
                        uint32_t edgeColour = 0, int vertical = 0);
// Scaled by rateX and rateY about (x, y), the text's top-left corner.
int kitDrawTextScaled(double x, double y, double rateX, double rateY, std::string_view text, uint32_t colour,
                      int32_t font, uint32_t edgeColour = 0, int vertical = 0);
// Scaled, then rotated by `angle` radians (clockwise on screen) about the
// point (centreX, centreY) of the unscaled text, which is placed at (x, y).
int kitDrawTextRotated(int x, int y, double rateX, double rateY, int centreX, int centreY, double angle,
                       uint32_t colour, int32_t font, uint32_t edgeColour, int vertical, std::string_view text);

// Width in pixels of the first byteLength bytes of a text (the widest line
// when it holds line feeds); a negative length or one past the end takes
// the whole text. With the default font, or with a font handle (0 for a
// handle that is no live font).
int kitGetTextWidth(std::string_view text, int byteLength, int vertical = 0);
int kitGetTextWidth(std::string_view text, int byteLength, int32_t font, int vertical);
