#pragma once
// Upright bilinear draws: a map that neither turns nor shears reads the
// same two source rows all along a target row, and the same columns at the
// same weights in every row. So each row's two source rows are
// interpolated down once, the columns and weights across are worked out
// once per draw, and the samples of several rows go to the blend kernels
// as one rectangle. Down first, then across, rounds otherwise than the
// scalar sampling (across, then down): within the bilinear rule of
// README.md. Samples at the graph's edges clamp to its edge columns and
// rows, where both orders give the same pixels.

#include <cstdint>

#include "platform/raster.h"

// Draws the rows [from, to) of a prepared textured draw that is an upright
// rectangle sampled bilinearly from pixels taken as they are (opaque, or
// premultiplied copies); returns false, drawing nothing, for any other
// draw, and for rows too narrow to gain from it.
bool kitUprightBilinearRows(const KitTexturedDraw& draw, int from, int to);

// Two source rows interpolated down by fv / 256, per channel as the scalar
// bilinear does: down[i] = (r0[i] (256 - fv) + r1[i] fv) / 256 for i in
// [0, cols). bothOpaque, when not null, gets r0[i] & r1[i]. Every form
// gives the same pixels.
void kitBilinearDown(const uint32_t* r0, const uint32_t* r1, int cols, uint32_t fv, uint32_t* down,
                     uint32_t* bothOpaque);

// The scratch row (kitScratchRow) holding the rows interpolated down, one
// for the rectangle form and the per-row form alike: a draw the first
// turns away goes to the second, never both at once, so they share it.
constexpr int kKitUprightDownSlot = 4;
