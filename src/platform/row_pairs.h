#pragma once
// Row-paired copies of pixels for turned bilinear draws: pixel (x, y) of
// the copy is two words, pixel (x, y) of the source and the pixel below it,
// so one 16-byte read at a sample's top-left pixel holds all four of its
// neighbours (top-left, bottom-left, top-right, bottom-right). A turned row
// steps across rows at every angle but the upright ones, and gathering the
// two rows' pairs apart costs its sampler twice the reads and the shuffles
// to put them together.
//
// The copy has a border: a column each side repeating the edge columns and
// a row above pairing the top row with itself (the bottom row is paired
// with itself already). Sampled between the edge pixel centres and the
// graph's edges, a pair there interpolates a pixel with itself, which is
// what clamping the position to the centres gives, to the bit: so the
// sampler takes nearly every group of a turned picture, edges included,
// without clamping.
//
// Rows of the copy are an odd number of cache lines apart. A turned row
// reads down many rows at about the same place, and rows a power of two of
// lines apart fall on a few sets of the caches, which then hold a handful
// of them: an image 1280 pixels wide, paired rows packed, has every second
// row on the same first-level set.
//
// A copy doubles its store's memory, so it is made only for pixels drawn
// turned twice since they last changed (a picture turning from frame to
// frame, not a one-off), and only for stores up to kKitRowPairsMostPixels.
// It goes with its store. Its memory is not cleared, and a copy of 2 MiB
// and more comes in huge pages (large_memory.h): made in 4 KiB pages, a
// full-screen picture's copy cost 20 ms of page faults here, a frame's
// hitch at the draw that makes it.

#include <cstddef>
#include <cstdint>
#include <memory>

struct KitView;

constexpr int64_t kKitRowPairsMostPixels = int64_t{1} << 22;

// Frees a copy's words.
struct KitRowPairsFree {
  size_t bytes = 0;
  void operator()(uint32_t* words) const;
};

// A copy of a store's pixels (KitPixels::rowPairs).
struct KitRowPairs {
  std::unique_ptr<uint32_t[], KitRowPairsFree> data;
  size_t bytes = 0;      // of data
  int pitch = 0;         // pixels (two words each) from a row to the next
  uint32_t changes = 0;  // the store's count of changes it was asked at
  bool made = false;     // false: asked once at that count, not made yet
  bool refused = false;  // the memory would not hold it at that count
};

// A view's place in a copy: its top-left pixel, none when null. Whole: the
// view shows its store's whole pixels, so the border repeats the view's
// own edges (a part of a store has its store's pixels around it).
struct KitRowPairsView {
  const uint32_t* base = nullptr;
  int pitch = 0;
  bool whole = false;
};

// The pixels from one row of a copy to the next for rows of width pixels
// (a graph's width and the border's two columns).
int kitRowPairsPitch(int width);

// The words of a copy of pixels height rows high, rows pitch pixels apart.
inline size_t kitRowPairsWords(int height, int pitch) {
  return static_cast<size_t>(pitch) * 2 * (static_cast<size_t>(height) + 1);
}

// Pixel (x, y) of a copy at words, rows pitch pixels apart.
inline const uint32_t* kitRowPairsAt(const uint32_t* words, int pitch, int64_t x, int64_t y) {
  return words + 2 * ((y + 1) * pitch + x + 1);
}

// The row-paired copy of the pixels the view shows (its store's own or its
// store's premultiplied copy), asked for by a turned bilinear draw: none
// while it is not made. Draws recorded from an old copy are finished
// before it goes.
KitRowPairsView kitRowPairsOf(const KitView& view);

// The copy of width x height pixels (rows packed) into dst, border and
// all (kitRowPairsWords), rows pitch pixels (2 x pitch words) apart, pitch
// kitRowPairsPitch(width + 2) or more; the pixels past a row's border are
// zero.
void kitPairRows(const uint32_t* src, int width, int height, int pitch, uint32_t* dst);
