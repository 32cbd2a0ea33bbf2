#pragma once
// Premultiplied copies of graph stores: each colour channel times its
// pixel's alpha / 255, rounded, alpha kept. Bilinear sampling of such a copy
// interpolates all four channels alike, as for opaque pixels, and the
// blend kernels for premultiplied sources (blend.h) take the result as it
// is: no pixel is weighted by alpha and no sum divided.
//
// A copy is made when a store with alpha is first drawn scaled or turned
// with bilinear sampling, and made again at such a draw after the store
// was opened for writing (its change count moved on). It doubles the
// memory of those stores only, and goes when the store goes, with the last
// graph viewing it.

#include <cstdint>

#include "platform/pixels.h"

// The view of the same rectangle in its store's premultiplied copy, made
// or brought up to date first; false for a view not of a graph store.
// Draws recorded from the old copy are finished before it changes.
bool kitPremultipliedView(const KitView& source, KitView& out);

// n pixels premultiplied, rounded to nearest.
void kitPremultiplyPixels(const uint32_t* src, uint32_t* dst, size_t n);
