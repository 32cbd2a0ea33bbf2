#pragma once
// The Gaussian blur of kitFilterGraph as two separable passes (across,
// then down) made together over bands of rows, a band per drawing thread.

#include "platform/pixels.h"

// sigma = strength / 100 pixels, reaching pixelWidth / 2 (at most 16) to
// each side; edges repeat. Weights are 14-bit fixed point summing to
// exactly one, so a flat image stays flat.
void kitGaussBlur(const KitView& view, int pixelWidth, int strength);

// One output row of a convolution: out[x] = sum of weight[j] x src[j][x]
// per channel (alpha too), rounded, weights summing to 1 << 14. The
// scalar form is the reference of the vector one; both give the same
// pixels.
void kitConvolveRow(const uint32_t* const* src, const int16_t* weight, int taps, uint32_t* out, int n);
void kitConvolveRowScalar(const uint32_t* const* src, const int16_t* weight, int taps, uint32_t* out, int n);
