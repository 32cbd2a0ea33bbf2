#pragma once
// Showing a text picture: the picture drops whatever image it showed and
// shows a text, with colours, fonts, icons and inline images, through the
// text renderer it carries. The text is revealed at the game's picture-text
// speed and measured at once: its size is the picture's size for anchors,
// placement and the size queries. A text picture always fades in from
// transparent over the show time, even when the same text is shown again.
//
// With a delay the show only waits in the picture's queue.

#include <cstdint>
#include <string>

#include "pictures/picture.h"

// Arguments as for an image show, without divisions, kind and source:
// blendWord bits 0-3 the blend index (15 keeps), bit 8 the picture follows
// the map; -1000000 keeps pattern, opacity, zooms and angle; colour bit 24
// keeps the colour. `relative`: x and y are offsets from the position in
// effect, and the picture moves there from where it stands.
void setUpPictureShowText(Picture& picture, int32_t x, int32_t y, int32_t pattern, int32_t opacity,
                          int32_t blendWord, int32_t frames, int32_t zoomX, int32_t zoomY, int32_t angle,
                          int32_t anchor, int32_t color, int32_t delay, uint8_t relative, std::string text);
