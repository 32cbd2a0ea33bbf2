#pragma once
// The row samplers behind textured draws: each fills out[0, n) with the
// source sampled from (u, v) (16.16, the first sample's centre) in steps
// of (du, dv).

#include <algorithm>
#include <cstdint>

#include "platform/pixels.h"
#include "platform/row_pairs.h"

struct KitSpanOp;

namespace sampling {

// Steps far beyond any image would overflow the stepping of a long span;
// such rows take the clamped path, which never needs the run.
constexpr int64_t kMaxStep = int64_t{1} << 40;

// The room a row of samples needs past its end: the clamped vector forms
// write whole groups of up to sixteen.
constexpr int kSampleRoom = 16;

// The steps i of [0, n) at which (p + i dp) >> 16 lies in [lo, hi], as the
// run [first, last) (a line crosses a band once).
void stepsWithin(int64_t p, int64_t dp, int64_t lo, int64_t hi, int n, int& first, int& last);

// The steps i of [0, n) at which a sample at (u + i du, v + i dv) reads
// only pixels of the graph, reach of them across and down from (u, v) >> 16,
// as the run [first, last). Steps beyond kMaxStep would overflow it: such
// rows take the clamped path instead.
inline void stepsInside(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int reach, int n,
                        int& first, int& last) {
  int vFirst, vLast;
  stepsWithin(u, du, 0, s.width - reach, n, first, last);
  stepsWithin(v, dv, 0, s.height - reach, n, vFirst, vLast);
  first = std::max(first, vFirst);
  last = std::min(last, vLast);
}

// Nearest samples clamped at the graph's edges.
void sampleNearestSpan(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out);

// The vector forms serving clamped rows under the drawing switches, asked
// once per draw rather than once per row: none in reference drawing.
enum class ClampedForms { None, Sse2, Avx2, Avx512 };
ClampedForms clampedForms();

// Samples of a row of an opaque or premultiplied source by the clamped
// vector forms, in whole groups: out holds kSampleRoom samples past n,
// which they may write. False (nothing written) without forms and for
// positions beyond their reach.
bool sampleBilinearClamped(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out,
                           ClampedForms forms);

// Bilinear samples of an upright run whose four neighbours all lie inside
// the graph: x, y the half-pixel-shifted 16.16 position of the first.
template <bool Opaque>
void bilinearUpright(const KitView& s, uint32_t x, uint32_t y, uint32_t dx, int n, uint32_t* out);

// Bilinear samples clamped at the graph's edges. Opaque: the draw ignores
// the source's alpha. out holds kSampleRoom samples past n.
template <bool Opaque>
void sampleBilinearSpan(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out);

// A turned row of an opaque or premultiplied source: every sample through
// the clamped vector forms, which need no run of samples inside the graph
// and no scalar ends. out holds kSampleRoom samples past n. Upright rows
// (interpolated down once per row) and positions beyond the forms' reach
// take sampleBilinearSpan.
void sampleBilinearTurned(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out,
                          ClampedForms forms);

// A row of a batch of turned rows of one draw: its first sample's centre
// (16.16), its samples, and where they go (with kSampleRoom past n).
struct TurnedRow {
  int64_t u, v;
  int n;
  uint32_t* out;
  // The pixels the samples will be blended onto, asked for a line at a
  // time as the samples are: null for none.
  uint32_t* target = nullptr;
};

// sampleBilinearClamped for a batch of rows of one draw, in one go: the
// rows' samples come out as each row's alone would, read from the view's
// row-paired copy (row_pairs.h) when pairs has one. False (nothing
// written) where the batch is not the AVX-512 form's to take whole.
bool sampleBilinearClampedRows(const KitView& s, int64_t du, int64_t dv, const TurnedRow* rows, int count,
                               ClampedForms forms, KitRowPairsView pairs = {});

// sampleBilinearClampedRows with each group of samples blended under op
// onto its row's target as it is made, and not stored: for operations the
// AVX-512 stream blends itself (opaque samples drawn as they are or by a
// weight, no brightness, onto an opaque target outside the mask screen),
// the very pixels of the samples blended after. Every row needs its
// target. False (nothing drawn) where the stream does not take them.
bool blendBilinearClampedRows(const KitView& s, int64_t du, int64_t dv, const TurnedRow* rows, int count,
                              ClampedForms forms, KitRowPairsView pairs, const KitSpanOp& op);

// Whether blendBilinearClampedRows blends under op (its rows permitting).
bool streamBlendsUnder(const KitSpanOp& op);

}  // namespace sampling
