// Bilinear rows clamped at the graph's edges by the vector forms (SSE2,
// AVX2, AVX-512), and the switch choosing the AVX-512 form.

#include <algorithm>
#include <cstdlib>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/bilinear_avx2.h"
#include "platform/blend.h"
#include "platform/draw_batch.h"
#include "platform/quiet_intrinsics.h"
#include "platform/raster.h"
#include "platform/row_pairs.h"
#include "platform/row_sampling.h"

namespace {

#include "platform/blend_avx512.h"

bool detectAvx512() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
#else
  return false;
#endif
}
const bool avx512Supported = detectAvx512();

}  // namespace

bool kitAvx512On = avx512Supported;

bool kitSetAvx512Drawing(bool on) {
  kitFlushDraws();
  kitAvx512On = on && avx512Supported;
  // The blend kernels picked for the draw state depend on it too.
  kitNoteDrawStateChange();
  return kitAvx512On;
}


namespace sampling {

namespace {

// Bilinear samples clamped at the graph's edges by clamping the position
// itself: a position left of (above) the first pixel centre moves onto it
// (fraction 0), one right of (below) the last moves onto it as the pair
// (last - 1, last) at fraction 256, which the interpolation takes as the
// right pixel alone. So every sample reads two whole pairs inside the graph
// and gets the clamped scalar form's very pixels, the edges included.
// Positions are the half-pixel-shifted 16.16 coordinates, which fit 32 bits.
struct ClampedRow {
  const uint32_t* base;
  int pitch;
  int32_t x, y, dx, dy;  // the first sample's position and the step
  int32_t xLast, yLast;  // the last pixel centres, (width - 1) << 16 and (height - 1) << 16
  KitRowPairsView pairs;  // the row-paired copy (row_pairs.h), when there is one
};

#if defined(__x86_64__)
// The clamped samples eight at a time, in whole groups of eight: the last
// group may write up to seven samples past n. Returns the samples made.
__attribute__((target("avx2"))) int bilinearClampedAvx2(const ClampedRow& r, int n, uint32_t* out) {
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i xs = _mm256_add_epi32(_mm256_set1_epi32(r.x), _mm256_mullo_epi32(steps, _mm256_set1_epi32(r.dx)));
  __m256i ys = _mm256_add_epi32(_mm256_set1_epi32(r.y), _mm256_mullo_epi32(steps, _mm256_set1_epi32(r.dy)));
  const __m256i xStep = _mm256_set1_epi32(static_cast<int>(8u * static_cast<uint32_t>(r.dx)));
  const __m256i yStep = _mm256_set1_epi32(static_cast<int>(8u * static_cast<uint32_t>(r.dy)));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i xLast = _mm256_set1_epi32(r.xLast), yLast = _mm256_set1_epi32(r.yLast);
  const __m256i xPair = _mm256_set1_epi32((r.xLast >> 16) - 1), yPair = _mm256_set1_epi32((r.yLast >> 16) - 1);
  const __m256i stride = _mm256_set1_epi32(r.pitch);
  const uint32_t* top = r.base;
  const uint32_t* bottom = r.base + r.pitch;
  int i = 0;
  for (; i < n; i += 8) {
    const __m256i xc = _mm256_min_epi32(_mm256_max_epi32(xs, zero), xLast);
    const __m256i yc = _mm256_min_epi32(_mm256_max_epi32(ys, zero), yLast);
    const __m256i ix = _mm256_min_epi32(_mm256_srli_epi32(xc, 16), xPair);
    const __m256i iy = _mm256_min_epi32(_mm256_srli_epi32(yc, 16), yPair);
    const __m256i fx = _mm256_sub_epi32(_mm256_srli_epi32(xc, 8), _mm256_slli_epi32(ix, 8));
    const __m256i fy = _mm256_sub_epi32(_mm256_srli_epi32(yc, 8), _mm256_slli_epi32(iy, 8));
    alignas(32) int at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(_mm256_mullo_epi32(iy, stride), ix));
    const __m256i a = bilinearFour(firstPairs(top, at), firstPairs(bottom, at), groupFractions<0>(fx),
                                   groupFractions<0>(fy));
    const __m256i b = bilinearFour(secondPairs(top, at), secondPairs(bottom, at), groupFractions<1>(fx),
                                   groupFractions<1>(fy));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(a, b));
    xs = _mm256_add_epi32(xs, xStep);
    ys = _mm256_add_epi32(ys, yStep);
  }
  return i;
}
#endif

#if defined(__x86_64__)
#define KIT_AVX512 __attribute__((target("avx512f,avx512bw")))
KIT_QUIET_INTRINSICS_BEGIN

// lerp16x2 on twice the lanes.
KIT_AVX512 __attribute__((always_inline)) inline __m512i lerp16x4(__m512i a, __m512i b, __m512i f) {
  return _mm512_srli_epi16(_mm512_add_epi16(_mm512_slli_epi16(a, 8), _mm512_mullo_epi16(_mm512_sub_epi16(b, a), f)),
                           8);
}

// The pixel pairs at eight offsets, two per 128-bit lane as pairsSplitAt
// lays them out: offsets 2k and 2k + 1 in lane k.
KIT_AVX512 __attribute__((always_inline)) inline __m512i pairsSplitAt8(const uint32_t* base, const uint32_t* at) {
  const __m256i low = pairsSplitAt(base, at[0], at[1], at[2], at[3]);
  const __m256i high = pairsSplitAt(base, at[4], at[5], at[6], at[7]);
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// bilinearFour on twice the lanes: eight samples, two to a 128-bit lane.
KIT_AVX512 __attribute__((always_inline)) inline __m512i bilinearEight(__m512i top, __m512i bottom, __m512i fu,
                                                                      __m512i fv) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i across0 = lerp16x4(_mm512_unpacklo_epi8(top, zero), _mm512_unpackhi_epi8(top, zero), fu);
  const __m512i across1 = lerp16x4(_mm512_unpacklo_epi8(bottom, zero), _mm512_unpackhi_epi8(bottom, zero), fu);
  return lerp16x4(across0, across1, fv);
}

// groupFractions for sixteen samples, four to a 128-bit lane.
template <int Group>
KIT_AVX512 __attribute__((always_inline)) inline __m512i groupFractions16(__m512i fractions) {
  constexpr char a = 8 * Group, b = 4 + 8 * Group;
  const __m128i spread =
      _mm_setr_epi8(a, a + 1, a, a + 1, a, a + 1, a, a + 1, b, b + 1, b, b + 1, b, b + 1, b, b + 1);
  return _mm512_shuffle_epi8(fractions, _mm512_broadcast_i32x4(spread));
}

// The fraction bytes of sixteen 16.16 positions, spread as
// groupFractions16 spreads fractions: for positions inside the graph,
// whose fraction needs no clamping.
template <int Group>
KIT_AVX512 __attribute__((always_inline)) inline __m512i positionFractions16(__m512i positions) {
  constexpr char a = 1 + 8 * Group, b = 5 + 8 * Group;
  const __m128i spread = _mm_setr_epi8(a, -1, a, -1, a, -1, a, -1, b, -1, b, -1, b, -1, b, -1);
  return _mm512_shuffle_epi8(positions, _mm512_broadcast_i32x4(spread));
}

// A group of sixteen samples interpolated, their channels in 16-bit lanes
// (0 to 255): each 128-bit lane's first two samples in first, its last two
// in second, as unpacking the bytes of sixteen pixels lays them out, so
// packing the two gives the samples in order.
struct GroupWords {
  __m512i first, second;
};

// A group of sixteen samples read but not yet interpolated: their pixel
// pairs (the first and second groups' top and bottom rows, as
// pairsSplitAt8 lays them out) and fractions.
struct LoadedGroup {
  __m512i top0, bottom0, top1, bottom1;
  __m512i fu0, fu1, fv0, fv1;
};

// What reading a group of a clamped row needs, set up once per row.
struct GroupReader {
  __m512i xLast, yLast, xPair, yPair, stride;
  const uint32_t* top;
  const uint32_t* bottom;
  // The paired form's, stride apart: the graph's top-left pixel, or where
  // positions moved on by bias count from (the copy's border's corner).
  const uint32_t* pairs;
  // The paired form's last pair a sample may read, counted from pairs.
  __m512i lastPair;
};

// A group's pixel offsets and fractions, worked out a group before its
// pixels are read.
struct AddressedGroup {
  __m512i at, fu0, fu1, fv0, fv1;
};

// Whether every position of a group lies between the first and the last
// pixel centres, where clamping would change nothing.
KIT_AVX512 __attribute__((always_inline)) inline bool groupInside(const GroupReader& r, __m512i xs, __m512i ys) {
  // Unsigned, a position left of or above the graph compares as huge.
  return _mm512_mask_cmplt_epu32_mask(_mm512_cmplt_epu32_mask(xs, r.xLast), ys, r.yLast) == 0xFFFF;
}

// A group's positions clamped into the graph (xc, yc) and the first pixel
// of the pair each reads (ix, iy), as bilinearClampedAvx2 clamps them.
struct ClampedGroup {
  __m512i xc, yc, ix, iy;
};
KIT_AVX512 __attribute__((always_inline)) inline ClampedGroup clampGroup(const GroupReader& r, __m512i xs,
                                                                         __m512i ys) {
  const __m512i zero = _mm512_setzero_si512();
  ClampedGroup c;
  c.xc = _mm512_min_epi32(_mm512_max_epi32(xs, zero), r.xLast);
  c.yc = _mm512_min_epi32(_mm512_max_epi32(ys, zero), r.yLast);
  c.ix = _mm512_min_epi32(_mm512_srli_epi32(c.xc, 16), r.xPair);
  c.iy = _mm512_min_epi32(_mm512_srli_epi32(c.yc, 16), r.yPair);
  return c;
}

// The offsets of pixels (ix, iy), rows stride apart.
KIT_AVX512 __attribute__((always_inline)) inline __m512i pixelOffsets(const GroupReader& r, __m512i ix, __m512i iy) {
  return _mm512_add_epi32(_mm512_mullo_epi32(iy, r.stride), ix);
}

// The group at positions xs, ys, addressed.
KIT_AVX512 __attribute__((always_inline)) inline AddressedGroup addressGroup(const GroupReader& r, __m512i xs,
                                                                             __m512i ys) {
  AddressedGroup g;
  if (groupInside(r, xs, ys)) {
    g.at = pixelOffsets(r, _mm512_srli_epi32(xs, 16), _mm512_srli_epi32(ys, 16));
    g.fu0 = positionFractions16<0>(xs), g.fu1 = positionFractions16<1>(xs);
    g.fv0 = positionFractions16<0>(ys), g.fv1 = positionFractions16<1>(ys);
  } else {
    const ClampedGroup c = clampGroup(r, xs, ys);
    const __m512i fx = _mm512_sub_epi32(_mm512_srli_epi32(c.xc, 8), _mm512_slli_epi32(c.ix, 8));
    const __m512i fy = _mm512_sub_epi32(_mm512_srli_epi32(c.yc, 8), _mm512_slli_epi32(c.iy, 8));
    g.at = pixelOffsets(r, c.ix, c.iy);
    g.fu0 = groupFractions16<0>(fx), g.fu1 = groupFractions16<1>(fx);
    g.fv0 = groupFractions16<0>(fy), g.fv1 = groupFractions16<1>(fy);
  }
  return g;
}

// The pixels of an addressed group.
KIT_AVX512 __attribute__((always_inline)) inline LoadedGroup readGroup(const GroupReader& r,
                                                                       const AddressedGroup& a) {
  LoadedGroup g;
  alignas(64) uint32_t offsets[16];
  _mm512_store_si512(offsets, a.at);
  const uint32_t* o = offsets;
  const uint32_t first[8] = {o[0], o[1], o[4], o[5], o[8], o[9], o[12], o[13]};
  const uint32_t second[8] = {o[2], o[3], o[6], o[7], o[10], o[11], o[14], o[15]};
  g.top0 = pairsSplitAt8(r.top, first), g.bottom0 = pairsSplitAt8(r.bottom, first);
  g.top1 = pairsSplitAt8(r.top, second), g.bottom1 = pairsSplitAt8(r.bottom, second);
  g.fu0 = a.fu0, g.fu1 = a.fu1, g.fv0 = a.fv0, g.fv1 = a.fv1;
  return g;
}

// lerp16x4 with fractions twice as large: a + (b - a) f / 256 rounded
// down is lerp16x4's sum (a times 256 being whole), and the high half of
// (b - a) 128 times 2 f is that quotient, one operation fewer.
KIT_AVX512 __attribute__((always_inline)) inline __m512i lerpHigh(__m512i a, __m512i b, __m512i twice) {
  return _mm512_add_epi16(a, _mm512_mulhi_epi16(_mm512_slli_epi16(_mm512_sub_epi16(b, a), 7), twice));
}

// The paired form: each sample's four neighbours come in one 16-byte read
// of the row-paired copy (top-left, bottom-left, top-right, bottom-right),
// and group j of a group of sixteen holds samples j, j + 4, j + 8 and
// j + 12, one to a 128-bit lane, so the samples come out of the lanes in
// order. Each is interpolated across (both rows at once), then down, with
// the same sums as bilinearEight: the same pixels. Fractions (0 to 256)
// are carried doubled, in bits 9 to 17 of their lanes, so one set of byte
// controls spreads those of positions inside the graph and clamped ones.
struct PairedAddressed {
  __m512i at, fx, fy;
};
struct PairedLoaded {
  __m512i quads[4];
  __m512i fx, fy;
};

// The byte controls spreading the fractions: across, a lane's sample d
// over all eight channels of the lane; down, samples d and d + 1 over four
// channels each.
struct PairedSpread {
  alignas(64) int8_t across[4][64];
  alignas(64) int8_t down[2][64];
};
constexpr PairedSpread pairedSpread() {
  PairedSpread s{};
  for (int i = 0; i < 64; i += 2) {
    const int lane = i & ~15, at = i & 15;
    for (int d = 0; d < 4; ++d) {
      s.across[d][i] = static_cast<int8_t>(lane + 4 * d + 1);
      s.across[d][i + 1] = static_cast<int8_t>(lane + 4 * d + 2);
    }
    for (int d = 0; d < 2; ++d) {
      const int sample = 2 * d + (at >= 8 ? 1 : 0);
      s.down[d][i] = static_cast<int8_t>(lane + 4 * sample + 1);
      s.down[d][i + 1] = static_cast<int8_t>(lane + 4 * sample + 2);
    }
  }
  return s;
}
constexpr PairedSpread kPairedSpread = pairedSpread();

// Clamps: as the split form clamps. Otherwise every sample a row keeps
// lies where its pair reads as it lies (pairedRowsUnclamped); the lanes
// past a row's end, which may lie anywhere, read no further than the last
// pair, which leaves the others as they are.
template <bool Clamps>
KIT_AVX512 __attribute__((always_inline)) inline PairedAddressed addressPaired(const GroupReader& r, __m512i xs,
                                                                               __m512i ys) {
  PairedAddressed g;
  if (!Clamps || groupInside(r, xs, ys)) {
    g.at = pixelOffsets(r, _mm512_srli_epi32(xs, 16), _mm512_srli_epi32(ys, 16));
    if (!Clamps) g.at = _mm512_min_epu32(g.at, r.lastPair);
    const __m512i fraction = _mm512_set1_epi32(0x1FE00);
    g.fx = _mm512_and_si512(_mm512_slli_epi32(xs, 1), fraction);
    g.fy = _mm512_and_si512(_mm512_slli_epi32(ys, 1), fraction);
  } else {
    const ClampedGroup c = clampGroup(r, xs, ys);
    // At most 1 << 16, its fraction in bits 8 to 16.
    const __m512i fraction = _mm512_set1_epi32(0x3FE00);
    g.fx = _mm512_and_si512(_mm512_slli_epi32(_mm512_sub_epi32(c.xc, _mm512_slli_epi32(c.ix, 16)), 1), fraction);
    g.fy = _mm512_and_si512(_mm512_slli_epi32(_mm512_sub_epi32(c.yc, _mm512_slli_epi32(c.iy, 16)), 1), fraction);
    g.at = pixelOffsets(r, c.ix, c.iy);
  }
  return g;
}

KIT_AVX512 __attribute__((always_inline)) inline PairedLoaded readPaired(const GroupReader& r,
                                                                         const PairedAddressed& a) {
  PairedLoaded g;
  alignas(64) uint32_t o[16];
  _mm512_store_si512(o, a.at);
  auto quad = [&](int k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.pairs + 2 * static_cast<size_t>(o[k])));
  };
  // Left to itself the compiler keeps this loop and the one interpolating
  // across rolled, passing every quad through the stack and back: a turned
  // picture took half as long again. A vector's four quads go together as
  // two halves, then the halves: inserted one after another, the last
  // read waited on one insert more, and the sampler took 2 to 4% longer.
#pragma GCC unroll 4
  for (int j = 0; j < 4; ++j) {
    const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(quad(j)), quad(4 + j), 1);
    const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(quad(8 + j)), quad(12 + j), 1);
    g.quads[j] = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
  }
  g.fx = a.fx, g.fy = a.fy;
  return g;
}

KIT_AVX512 __attribute__((always_inline)) inline __m512i spread(__m512i fractions, const int8_t* control) {
  return _mm512_shuffle_epi8(fractions, _mm512_load_si512(control));
}

KIT_AVX512 __attribute__((always_inline)) inline GroupWords interpolatePaired(const PairedLoaded& g) {
  const __m512i zero = _mm512_setzero_si512();
  __m512i across[4];
#pragma GCC unroll 4
  for (int j = 0; j < 4; ++j)
    across[j] = lerpHigh(_mm512_unpacklo_epi8(g.quads[j], zero), _mm512_unpackhi_epi8(g.quads[j], zero),
                         spread(g.fx, kPairedSpread.across[j]));
  return {lerpHigh(_mm512_unpacklo_epi64(across[0], across[1]), _mm512_unpackhi_epi64(across[0], across[1]),
                   spread(g.fy, kPairedSpread.down[0])),
          lerpHigh(_mm512_unpacklo_epi64(across[2], across[3]), _mm512_unpackhi_epi64(across[2], across[3]),
                   spread(g.fy, kPairedSpread.down[1]))};
}

// A form's steps are always inlined: left to itself the compiler made the
// split form's reading a call returning its group through memory.
#define KIT_FORM_STEP KIT_AVX512 __attribute__((always_inline)) static

// The split form (two 8-byte reads a sample), as the stream takes a form.
struct SplitForm {
  using Addressed = AddressedGroup;
  using Loaded = LoadedGroup;
  KIT_FORM_STEP Addressed address(const GroupReader& r, __m512i xs, __m512i ys) { return addressGroup(r, xs, ys); }
  KIT_FORM_STEP Loaded read(const GroupReader& r, const Addressed& a) { return readGroup(r, a); }
  KIT_FORM_STEP GroupWords interpolate(const Loaded& g) {
    return {bilinearEight(g.top0, g.bottom0, g.fu0, g.fv0), bilinearEight(g.top1, g.bottom1, g.fu1, g.fv1)};
  }
};
template <bool Clamps>
struct PairedForm {
  using Addressed = PairedAddressed;
  using Loaded = PairedLoaded;
  KIT_FORM_STEP Addressed address(const GroupReader& r, __m512i xs, __m512i ys) {
    return addressPaired<Clamps>(r, xs, ys);
  }
  KIT_FORM_STEP Loaded read(const GroupReader& r, const Addressed& a) { return readPaired(r, a); }
  KIT_FORM_STEP GroupWords interpolate(const Loaded& g) { return interpolatePaired(g); }
};
#undef KIT_FORM_STEP

// What reading r's groups needs, positions moved on by bias (a pixel or
// none, the paired form's only: pairedRowsUnclamped).
KIT_AVX512 __attribute__((always_inline)) inline GroupReader readerOf(const ClampedRow& r, int32_t bias = 0) {
  const int pitch = r.pairs.base ? r.pairs.pitch : r.pitch;
  return {_mm512_set1_epi32(r.xLast),
          _mm512_set1_epi32(r.yLast),
          _mm512_set1_epi32((r.xLast >> 16) - 1),
          _mm512_set1_epi32((r.yLast >> 16) - 1),
          _mm512_set1_epi32(pitch),
          r.base,
          r.base + r.pitch,
          bias ? r.pairs.base - 2 * (pitch + 1) : r.pairs.base,
          _mm512_set1_epi32(bias ? ((r.yLast >> 16) + 1) * pitch + (r.xLast >> 16) + 1
                                 : ((r.yLast >> 16) - 1) * pitch + (r.xLast >> 16) - 1)};
}

// bilinearClampedAvx2 sixteen samples at a time, lane by lane the same
// maths (the same pixels): each 128-bit lane holds four samples, its first
// two as the first group, its last two as the second. The last group may
// write up to fifteen samples past n. Groups whose every sample lies
// between the first and the last pixel centres skip the clamping, which
// would change nothing there: most groups of a turned row do.
KIT_AVX512 int bilinearClampedAvx512(const ClampedRow& r, int n, uint32_t* out) {
  const __m512i steps = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m512i xs = _mm512_add_epi32(_mm512_set1_epi32(r.x), _mm512_mullo_epi32(steps, _mm512_set1_epi32(r.dx)));
  __m512i ys = _mm512_add_epi32(_mm512_set1_epi32(r.y), _mm512_mullo_epi32(steps, _mm512_set1_epi32(r.dy)));
  const __m512i xStep = _mm512_set1_epi32(static_cast<int>(16u * static_cast<uint32_t>(r.dx)));
  const __m512i yStep = _mm512_set1_epi32(static_cast<int>(16u * static_cast<uint32_t>(r.dy)));
  const GroupReader reader = readerOf(r);
  int i = 0;
  for (; i < n; i += 16) {
    const GroupWords w = SplitForm::interpolate(SplitForm::read(reader, SplitForm::address(reader, xs, ys)));
    _mm512_storeu_si512(out + i, _mm512_packus_epi16(w.first, w.second));
    xs = _mm512_add_epi32(xs, xStep);
    ys = _mm512_add_epi32(ys, yStep);
  }
  return i;
}

// A row of a stream of rows: its first sample's position (as ClampedRow's,
// within 32 bits), its samples, and where they go (with kSampleRoom past n).
struct ClampedStart {
  int32_t x, y;
  int n;
  uint32_t* out;
  uint32_t* target;  // a line asked for as each group is addressed; none when null
};

// Where in a stream the next group to address lies, and its positions.
struct StreamCursor {
  const ClampedStart* rows;
  int count, row, k;
  __m512i xs, ys;
};

// The cursor moved to the stream's next group, positions moved on by
// bias: false past the last.
KIT_AVX512 __attribute__((always_inline)) inline bool advanceStream(StreamCursor& c, __m512i xStep, __m512i yStep,
                                                                    __m512i xSteps, __m512i ySteps, int32_t bias) {
  c.k += 16;
  if (c.k < c.rows[c.row].n) {
    c.xs = _mm512_add_epi32(c.xs, xStep);
    c.ys = _mm512_add_epi32(c.ys, yStep);
    return true;
  }
  if (++c.row == c.count) return false;
  c.k = 0;
  c.xs = _mm512_add_epi32(_mm512_set1_epi32(c.rows[c.row].x + bias), xSteps);
  c.ys = _mm512_add_epi32(_mm512_set1_epi32(c.rows[c.row].y + bias), ySteps);
  return true;
}

// Where a stream puts each group of samples: out (the row's samples) or
// target (the row's pixels, n lanes of the group live).
struct StoreSamples {
  KIT_AVX512 __attribute__((always_inline)) void put(const GroupWords& w, uint32_t* out, uint32_t*,
                                                     __mmask16) const {
    _mm512_storeu_si512(out, _mm512_packus_epi16(w.first, w.second));
  }
};

// Opaque samples onto an opaque target as the straight kernels blend them
// (blend_avx512.h), a group at a time: the same pixels as the samples
// blended row by row after. Copies where the samples replace the target.
// Weighed, each channel is the straight kernel's (d 256 + (s - d) p) / 256,
// worked out as lerpHigh works it out (the same quotient) on the samples'
// 16-bit lanes before they are packed, the target's pixels unpacked to
// match: packed first and unpacked again by the kernel's sum, a turned
// layer took 1.06 times as long.
template <bool Copies>
struct BlendSamples {
  avx512::Consts k;
  __m512i twiceParam;  // 2 p in each 16-bit lane, lerpHigh's fraction
  KIT_AVX512 __attribute__((always_inline)) __m512i over(const GroupWords& w, __m512i pixels) const {
    if constexpr (Copies) return _mm512_or_si512(_mm512_packus_epi16(w.first, w.second), k.opaque);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i low = lerpHigh(_mm512_unpacklo_epi8(pixels, zero), w.first, twiceParam);
    const __m512i high = lerpHigh(_mm512_unpackhi_epi8(pixels, zero), w.second, twiceParam);
    return _mm512_or_si512(_mm512_packus_epi16(low, high), k.opaque);
  }
  KIT_AVX512 __attribute__((always_inline)) void put(const GroupWords& w, uint32_t*, uint32_t* target,
                                                     __mmask16 live) const {
    if (live == 0xFFFF) _mm512_storeu_si512(target, over(w, _mm512_loadu_si512(target)));
    else _mm512_mask_storeu_epi32(target, live, over(w, _mm512_maskz_loadu_epi32(live, target)));
  }
};

// The lanes of a group with `left` samples of its row to go.
KIT_AVX512 __attribute__((always_inline)) inline __mmask16 liveLanes(int left) {
  return left >= 16 ? static_cast<__mmask16>(0xFFFF) : avx512::firstLanes(left);
}

// bilinearClampedAvx512 for rows of one draw (r's base, steps and edges;
// its position unused), all of at least one sample, taken as one stream of
// groups, each group put where sink puts it. A group's reads wait on a
// chain of position, offset and load latencies longer than its
// interpolation, which the processor's reordering does not reach far
// enough ahead to hide: so each group is addressed two groups before it is
// interpolated and read one before. The stream runs across the rows' ends,
// so a row's first reads overlap the last interpolation of the row before:
// a turned picture's rows are a few groups long, and each one alone would
// start with reads nothing hides. The loop takes two groups a turn, each
// read into a place of its own: one group a turn, the group read ahead was
// copied into the one interpolated at every turn, and turned layers took
// 2% longer.
template <class Form, class Sink>
KIT_AVX512 void streamGroups(const ClampedRow& r, const ClampedStart* rows, int count, const Sink& sink,
                             int32_t bias = 0) {
  const __m512i steps = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i xSteps = _mm512_mullo_epi32(steps, _mm512_set1_epi32(r.dx));
  const __m512i ySteps = _mm512_mullo_epi32(steps, _mm512_set1_epi32(r.dy));
  const __m512i xStep = _mm512_set1_epi32(static_cast<int>(16u * static_cast<uint32_t>(r.dx)));
  const __m512i yStep = _mm512_set1_epi32(static_cast<int>(16u * static_cast<uint32_t>(r.dy)));
  const GroupReader reader = readerOf(r, bias);
  StreamCursor c{rows, count, 0, 0, _mm512_add_epi32(_mm512_set1_epi32(rows[0].x + bias), xSteps),
                 _mm512_add_epi32(_mm512_set1_epi32(rows[0].y + bias), ySteps)};
  // A group addressed, read or both, and where it goes.
  struct Place {
    uint32_t* out;
    uint32_t* target;
    __mmask16 live;
  };
  typename Form::Addressed ahead = Form::address(reader, c.xs, c.ys);
  Place aheadAt{rows[0].out, rows[0].target, liveLanes(rows[0].n)};
  // The cursor moved on and the group there addressed: false past the last.
  auto addressNext = [&]() KIT_AVX512 __attribute__((always_inline)) {
    if (!advanceStream(c, xStep, yStep, xSteps, ySteps, bias)) return false;
    const ClampedStart& row = rows[c.row];
    ahead = Form::address(reader, c.xs, c.ys);
    uint32_t* const target = row.target ? row.target + c.k : nullptr;
    aheadAt = {row.out + c.k, target, liveLanes(row.n - c.k)};
    if (target) _mm_prefetch(reinterpret_cast<const char*>(target), _MM_HINT_T0);
    return true;
  };
  auto put = [&](const typename Form::Loaded& g, const Place& at) KIT_AVX512 __attribute__((always_inline)) {
    sink.put(Form::interpolate(g), at.out, at.target, at.live);
  };
  typename Form::Loaded first = Form::read(reader, ahead);
  Place firstAt = aheadAt;
  // No group is read past the last.
  bool addressed = addressNext();
  while (addressed) {
    const typename Form::Loaded second = Form::read(reader, ahead);
    const Place secondAt = aheadAt;
    addressed = addressNext();
    put(first, firstAt);
    if (!addressed) return put(second, secondAt);
    first = Form::read(reader, ahead);
    firstAt = aheadAt;
    addressed = addressNext();
    put(second, secondAt);
  }
  put(first, firstAt);
}

// Whether every sample of the rows may read its pair as it lies in the
// copy, clamping changing nothing: each lies between the edge pixel
// centres or, in a whole graph's copy, whose border repeats its edges,
// within a pixel beyond them, where a pair interpolates a pixel with itself
// as the clamped position would.
inline bool pairedRowsUnclamped(const ClampedRow& r, const ClampedStart* rows, int count) {
  const int64_t reach = r.pairs.whole ? kOne : 0;
  const int64_t xFrom = -reach, yFrom = -reach, xTo = r.xLast + reach, yTo = r.yLast + reach;
  for (int k = 0; k < count; ++k) {
    const ClampedStart& t = rows[k];
    // A row's positions lie on a line, between its first sample's and its
    // last's.
    const int64_t x1 = t.x + int64_t{t.n - 1} * r.dx, y1 = t.y + int64_t{t.n - 1} * r.dy;
    if (std::min<int64_t>(t.x, x1) < xFrom || std::max<int64_t>(t.x, x1) >= xTo ||
        std::min<int64_t>(t.y, y1) < yFrom || std::max<int64_t>(t.y, y1) >= yTo)
      return false;
  }
  return true;
}

// Rows read from a copy (the paired form) take no clamping where none
// would change a pixel: the turned rows of a whole picture's copy, whose
// border reaches past where any of them samples. Clamping's test and its
// branch on every group cost turned pictures 4 to 5% of their time, and a
// turned layer 1.5 to 2% of its.
template <class Sink>
KIT_AVX512 void bilinearClampedStreamAvx512(const ClampedRow& r, const ClampedStart* rows, int count,
                                            const Sink& sink) {
  if (!r.pairs.base) return streamGroups<SplitForm>(r, rows, count, sink);
  if (!pairedRowsUnclamped(r, rows, count)) return streamGroups<PairedForm<true>>(r, rows, count, sink);
  // A whole graph's positions moved on by a pixel count from the border's
  // corner, and stay unsigned.
  streamGroups<PairedForm<false>>(r, rows, count, sink, r.pairs.whole ? static_cast<int32_t>(kOne) : 0);
}

// A row of more than one group goes as a stream of one row: from the
// second group on, reading ahead pays (rows of 17 to 96 samples, the short
// rows of small turned pictures, sample 3 to 9% faster so); a row of one
// group goes the plain way.
constexpr int kReadAheadSamples = 17;

KIT_AVX512 int bilinearClampedAheadAvx512(const ClampedRow& r, int n, uint32_t* out) {
  const ClampedStart row{r.x, r.y, n, out, nullptr};
  bilinearClampedStreamAvx512(r, &row, 1, StoreSamples{});
  return (n + 15) & ~15;
}

// A batch of turned rows (sampleBilinearClampedRows) streamed into sink,
// up to 64 rows a stream.
template <class Sink>
KIT_AVX512 void streamBatch(const ClampedRow& r, const TurnedRow* rows, int count, const Sink& sink) {
  constexpr int kMost = 64;
  ClampedStart starts[kMost];
  for (int from = 0; from < count; from += kMost) {
    int n = 0;
    for (int k = from; k < std::min(count, from + kMost); ++k) {
      const TurnedRow& t = rows[k];
      if (t.n > 0)
        starts[n++] = {static_cast<int32_t>(t.u - kOne / 2), static_cast<int32_t>(t.v - kOne / 2), t.n, t.out,
                       t.target};
    }
    if (n > 0) bilinearClampedStreamAvx512(r, starts, n, sink);
  }
}

KIT_AVX512 void sampleBatch(const ClampedRow& r, const TurnedRow* rows, int count) {
  streamBatch(r, rows, count, StoreSamples{});
}

KIT_AVX512 void blendBatch(const ClampedRow& r, const TurnedRow* rows, int count, const KitSpanOp& op) {
  const avx512::Consts k = avx512::constsOf(op);
  // As the straight kernels take them: copies where nothing weighs the
  // samples.
  if (op.param == 256) streamBatch(r, rows, count, BlendSamples<true>{k, {}});
  else streamBatch(r, rows, count, BlendSamples<false>{k, _mm512_add_epi16(k.param, k.param)});
}
KIT_QUIET_INTRINSICS_END
#undef KIT_AVX512
#endif

#if defined(__SSE2__)
// The clamped position of one sample on one axis: the pair's first index
// and the fraction (0 to 256), as bilinearClampedAvx2 clamps it.
inline void clampedAxis(int32_t p, int32_t last, int& index, int& fraction) {
  const int32_t c = p < 0 ? 0 : (p > last ? last : p);
  index = std::min(c >> 16, (last >> 16) - 1);
  fraction = (c >> 8) - (index << 8);
}

// The clamped samples four at a time (whole groups, as the AVX2 form),
// lane by lane the maths of bilinearPair: the same pixels.
void bilinearClampedSse2(const ClampedRow& r, int from, int n, uint32_t* out) {
  uint32_t x = static_cast<uint32_t>(r.x) + static_cast<uint32_t>(from) * static_cast<uint32_t>(r.dx);
  uint32_t y = static_cast<uint32_t>(r.y) + static_cast<uint32_t>(from) * static_cast<uint32_t>(r.dy);
  for (int i = from; i < n; i += 4) {
    const uint32_t* p[4];
    int fu[4], fv[4];
    for (int k = 0; k < 4; ++k, x += static_cast<uint32_t>(r.dx), y += static_cast<uint32_t>(r.dy)) {
      int ix, iy;
      clampedAxis(static_cast<int32_t>(x), r.xLast, ix, fu[k]);
      clampedAxis(static_cast<int32_t>(y), r.yLast, iy, fv[k]);
      p[k] = r.base + static_cast<int64_t>(iy) * r.pitch + ix;
    }
    const __m128i ab = bilinearPair(quad(p[0], r.pitch), quad(p[1], r.pitch), fu[0], fv[0], fu[1], fv[1]);
    const __m128i cd = bilinearPair(quad(p[2], r.pitch), quad(p[3], r.pitch), fu[2], fv[2], fu[3], fv[3]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(ab, cd));
  }
}
#endif

// Whether steps [0, count] from p (16.16) all stay well inside 32 bits.
inline bool fitsClampedRow(int64_t p, int64_t dp, int count) {
  constexpr int64_t kReach = int64_t{1} << 30;
  return std::llabs(p) < kReach && std::llabs(dp) < kReach && std::llabs(p + count * dp) < kReach;
}

}  // namespace

ClampedForms clampedForms() {
#if defined(__SSE2__)
  if (kitReferenceDrawing()) return ClampedForms::None;
  if (!kitAvx2Drawing()) return ClampedForms::Sse2;
  return kitAvx512Drawing() ? ClampedForms::Avx512 : ClampedForms::Avx2;
#else
  return ClampedForms::None;
#endif
}

bool sampleBilinearClamped(const KitView& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out,
                           ClampedForms forms) {
#if defined(__SSE2__)
  const int64_t x = u - kOne / 2, y = v - kOne / 2;
  if (forms == ClampedForms::None || s.width < 2 || s.height < 2 || s.width >= 32768 || s.height >= 32768 ||
      !fitsClampedRow(x, du, n + kSampleRoom) || !fitsClampedRow(y, dv, n + kSampleRoom))
    return false;
  const ClampedRow r{s.base,
                     s.pitch,
                     static_cast<int32_t>(x),
                     static_cast<int32_t>(y),
                     static_cast<int32_t>(du),
                     static_cast<int32_t>(dv),
                     (s.width - 1) << 16,
                     (s.height - 1) << 16,
                     {}};
  int i = 0;
#if defined(__x86_64__)
  if (forms == ClampedForms::Avx512)
    i = n < kReadAheadSamples ? bilinearClampedAvx512(r, n, out) : bilinearClampedAheadAvx512(r, n, out);
  else if (forms == ClampedForms::Avx2) i = bilinearClampedAvx2(r, n, out);
#endif
  bilinearClampedSse2(r, i, n, out);
  return true;
#else
  return false;
#endif
}

namespace {

// The stream's view of a batch of turned rows (sampleBilinearClampedRows):
// false where the batch is not the AVX-512 form's to take whole.
bool clampedBatch(const KitView& s, int64_t du, int64_t dv, const TurnedRow* rows, int count, ClampedForms forms,
                  KitRowPairsView pairs, ClampedRow& r) {
  if (forms != ClampedForms::Avx512 || s.width < 2 || s.height < 2 || s.width >= 32768 || s.height >= 32768)
    return false;
  for (int k = 0; k < count; ++k)
    if (!fitsClampedRow(rows[k].u - kOne / 2, du, rows[k].n + kSampleRoom) ||
        !fitsClampedRow(rows[k].v - kOne / 2, dv, rows[k].n + kSampleRoom))
      return false;
  r = {s.base,
       s.pitch,
       0,
       0,
       static_cast<int32_t>(du),
       static_cast<int32_t>(dv),
       (s.width - 1) << 16,
       (s.height - 1) << 16,
       pairs};
  return true;
}

}  // namespace

bool sampleBilinearClampedRows(const KitView& s, int64_t du, int64_t dv, const TurnedRow* rows, int count,
                               ClampedForms forms, KitRowPairsView pairs) {
#if defined(__x86_64__)
  ClampedRow r;
  if (!clampedBatch(s, du, dv, rows, count, forms, pairs, r)) return false;
  sampleBatch(r, rows, count);
  return true;
#else
  (void)s, (void)du, (void)dv, (void)rows, (void)count, (void)forms, (void)pairs;
  return false;
#endif
}

bool streamBlendsUnder(const KitSpanOp& op) {
  // The stream's blend (BlendSamples): opaque samples drawn as they are or
  // by a weight, with no brightness, onto an opaque target outside the
  // mask screen.
  return op.avx512 && !op.premultiplied && !op.useAlpha && !op.maskOn && !op.nothing &&
         (op.mode == 0 || op.mode == 1) && op.red == 256 && op.green == 256 && op.blue == 256;
}

bool blendBilinearClampedRows(const KitView& s, int64_t du, int64_t dv, const TurnedRow* rows, int count,
                              ClampedForms forms, KitRowPairsView pairs, const KitSpanOp& op) {
#if defined(__x86_64__)
  if (!streamBlendsUnder(op)) return false;
  for (int k = 0; k < count; ++k)
    if (!rows[k].target) return false;
  ClampedRow r;
  if (!clampedBatch(s, du, dv, rows, count, forms, pairs, r)) return false;
  blendBatch(r, rows, count, op);
  return true;
#else
  (void)s, (void)du, (void)dv, (void)rows, (void)count, (void)forms, (void)pairs, (void)op;
  return false;
#endif
}

}  // namespace sampling
