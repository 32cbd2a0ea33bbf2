#pragma once
// The steps that an image show and a four-corner show share, in the order
// both run them: reset, division limits, map following, the image source
// with its cut region, the source bookkeeping, freezing the running move,
// the anchor correction, the look targets and the pattern check. A step
// that refuses the show reports why and marks the picture erased; the
// caller then stops.

#include <cstdint>
#include <string>

#include "pictures/picture.h"

// A picture is cut into fewer cells than this, and the kit holds fewer
// graphs than this with every picture's cells counted.
inline constexpr int64_t kMostPictureCells = 10000;
inline constexpr int64_t kMostKitGraphs = 32000;

// Clears the erased, hidden and erasing flags and the text, capture and cut
// state, and takes the game's sampling setting.
void resetPictureForShow(Picture& picture, bool window);

// Raises divisions below 1 to 1 (with a test-play warning) and refuses
// 10,000 cells or more, or cells that would take the kit past 32,000
// graphs. Counts are formed in 64 bits.
bool passesDivisionLimits(Picture& picture, int32_t& divisionsX, int32_t& divisionsY);

// The report of a show, or a filter copy, that would take the kit past
// its graph limit.
void reportGraphLimit();

// What map following adds to every position of this show (x and y), and
// followsMap updated. A relative show of a picture that already followed
// the map adds nothing: its offset is from a position that already has it.
struct MapShift {
  int64_t x = 0;
  int64_t y = 0;
};
MapShift followMap(Picture& picture, int32_t blendWord, uint8_t relative);

// The kind-0 source road: the cut prefix, then "<SCREENSHOT>" (taken anew
// and loaded whatever the load says) or a file, then the cut clamp.
// `source` comes back without its cut prefix. False: the load failed,
// the picture is erased.
bool loadImageSource(Picture& picture, int32_t divisionsX, int32_t divisionsY, std::string& source);

// A different source makes the picture's old image a release candidate;
// true when the source differs from the picture's.
bool giveUpOldSource(Picture& picture, const std::string& source);
// The picture now shows `source`: its name is withdrawn from the release
// candidates.
void takeSourceName(Picture& picture, const std::string& source);

// Counts the running move on to this frame (never below -1) and returns
// the ticks that are left.
int32_t freezeRemainingFrames(Picture& picture);
// Zooms, angle, opacity and colour continue from where the move has
// brought them, as a move given now would; a fade half done does not jump
// back to its beginning.
void freezeLook(Picture& picture, int32_t remaining);
// Every look value starts at its target: no move runs any more.
void settleLook(Picture& picture);
// The start corners continue from where the move has brought them
// (truncated), or take their targets when no move runs.
void freezeCorners(Picture& picture, int32_t remaining);

// A picture that changes its anchor starts from where it already stands:
// the start position moves by the difference of the two anchor offsets,
// scaled by the start zoom.
void correctForAnchor(Picture& picture, int32_t anchor);

// The pattern, opacity, blend and colour targets, each unless its keep
// form is given.
void setLookTargets(Picture& picture, int32_t pattern, int32_t opacity, int32_t blendIndex, int32_t color);

// A picture with cells refuses a pattern beyond them (reported, not
// erased); patterns of 0 or below pass.
bool passesPatternCheck(Picture& picture);

// The start anchor and cell size take the new ones. A picture that held no
// graph before this show also starts its look at the targets, but fades in
// from opacity 0; its position and corners are the caller's.
void setStartValues(Picture& picture, bool heldGraph, int32_t startAngle, int32_t color);
