#pragma once
// Row-paired copies of pixels for turned bilinear draws: pixel (x, y) of
// the copy is two words, pixel (x, y) of the source and the pixel below it,
// so one 16-byte read at a sample's top-left pixel holds all four of its
// neighbours (top-left, bottom-left, top-right, bottom-right). A turned row
// steps across rows at every angle but the upright ones, and gathering the
// two rows' pairs apart costs its sampler twice the reads and the shuffles
// to put them together.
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

// A view's place in a copy: its top-left pixel, none when null.
struct KitRowPairsView {
  const uint32_t* base = nullptr;
  int pitch = 0;
};

// The pixels from one row of a copy to the next for rows of width pixels.
int kitRowPairsPitch(int width);

// The row-paired copy of the pixels the view shows (its store's own or its
// store's premultiplied copy), asked for by a turned bilinear draw: none
// while it is not made. Draws recorded from an old copy are finished
// before it goes.
KitRowPairsView kitRowPairsOf(const KitView& view);

// The copy of width x height pixels (rows packed) into dst, rows pitch
// pixels (2 x pitch words) apart; the last row's pixels are paired with
// themselves, and the pixels past a row's end are zero.
void kitPairRows(const uint32_t* src, int width, int height, int pitch, uint32_t* dst);
