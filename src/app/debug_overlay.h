#pragma once
// The test-play overlay drawn over the frame while F8 is held: counts of
// pictures, images, graphs and sounds, the running parallel common events
// and event call chain, the loaded picture images, sounds and sprites, and
// the numbers of every picture.

#include <cstdint>
#include <cstddef>
#include <utility>
#include <vector>

void drawDebugOverlay();

// Where the picture numbers go: from (0, 322), 60 pixels apart, the first
// row holding 11 numbers and each later row 10.
std::vector<std::pair<int32_t, int32_t>> overlayPictureNumberPositions(size_t count);
