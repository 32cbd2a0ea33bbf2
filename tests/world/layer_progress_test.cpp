// The per-cell layer progress of the map passes: what a frame wrote stays
// for that frame only, also across the stamp's wrap.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "world/map_renderer.h"

namespace {

TEST(LayerProgress, ACellHoldsItsLayerForItsFrameOnly) {
  LayerProgress progress = LayerProgress::make();
  EXPECT_EQ(progress.at(0), -1);
  progress.at(0) = 2;
  progress.at(7) = 1;
  progress.at(9) = 2;
  EXPECT_EQ(progress.at(0), 2);
  EXPECT_EQ(progress.at(7), 1);
  EXPECT_EQ(progress.at(8), -1);
  progress.nextFrame();
  EXPECT_EQ(progress.at(0), -1);
  EXPECT_EQ(progress.at(7), -1);
  progress.at(5) = 0;

  // Cells last written in frames 1 and 2, four thousand million frames
  // ago, are not taken for ones of frames 1 and 2 again after the stamp
  // wraps.
  progress.frame = std::numeric_limits<uint32_t>::max();
  progress.at(3) = 1;
  progress.nextFrame();
  EXPECT_EQ(progress.frame, 1u);
  EXPECT_EQ(progress.at(3), -1);
  EXPECT_EQ(progress.at(9), -1);
  progress.nextFrame();
  EXPECT_EQ(progress.at(5), -1);
}

}  // namespace
