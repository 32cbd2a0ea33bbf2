#pragma once
// A kit font: a face at one pixel size, thickness, type and edge width,
// with the coverage bitmaps of the glyphs drawn so far.
//
// A glyph is kept as two coverage planes (0..255) over one box: the glyph
// itself and, for edged types, its edge (the glyph widened by the edge
// width in every direction). Drawing composes them in the text and edge
// colours, so the compositor sees ordinary source pixels.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/font_library.h"
#include "platform/handles.h"

struct KitGlyph {
  int advance = 0;  // pixels the pen moves on
  int left = 0;     // box position relative to the pen at the cell's top
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> cover;  // width x height
  std::vector<uint8_t> edge;   // width x height, empty without an edge
  // An edged glyph composed (text over edge) in the colours of its last
  // draw, kept for the next draw in the same colours (see text_draw.cpp).
  mutable std::vector<uint32_t> composed;
  mutable uint64_t composedColours = ~uint64_t{0};  // text << 32 | edge; none yet
  // A plain glyph as source pixels (the colour under each coverage) in the
  // two colours it was last drawn in: text and its shadow alternate.
  mutable std::vector<uint32_t> coloured[2];
  mutable uint32_t colouredRgb[2] = {~0u, ~0u};  // none yet (no colour has alpha bits)
  mutable uint8_t colouredNext = 0;
};

// Kit font types: bit 0 edge, bit 1 anti-aliasing, 32 finer anti-aliasing.
constexpr int kKitFontEdgeBit = 0x01;
constexpr int kKitFontAntialiasBit = 0x02;

struct KitFontSpec {
  KitFontFile file;
  int size = 16;       // pixels per em; the cell is this high
  int thickness = 6;   // 0..9; above 6 the outlines are emboldened
  int type = 0;
  int edgeSize = 0;    // 0 for types without the edge bit
  bool italic = false;
  int cacheGlyphs = 1024;
};

class KitFont : public KitObject {
 public:
  // Null when the face cannot be opened at that size.
  static std::unique_ptr<KitFont> create(const KitFontSpec& spec);
  ~KitFont() override;

  const KitFontSpec& spec() const { return spec_; }
  bool antialiased() const { return (spec_.type & kKitFontAntialiasBit) != 0; }
  int size() const { return spec_.size; }
  int edgeSize() const { return spec_.edgeSize; }

  // The glyph of a character, rasterised on first use and kept.
  const KitGlyph& glyph(char32_t code);
  // Characters rasterised since creation (for tests of the cache).
  int64_t rasterisedCount() const { return rasterised_; }

 private:
  KitFont() = default;
  struct SizedFace {
    KitFaceRef face;
    FT_Size size = nullptr;
  };
  bool openSized(SizedFace& out, const KitFontFile& file);
  void rasterise(char32_t code, KitGlyph& out);

  KitFontSpec spec_;
  SizedFace primary_;
  SizedFace fallback_;
  bool fallbackTried_ = false;
  int baseline_ = 0;
  FT_Pos embolden_ = 0;  // 26.6 pixels
  std::array<std::unique_ptr<KitGlyph>, 128> ascii_;
  std::unordered_map<char32_t, KitGlyph> others_;
  int64_t rasterised_ = 0;
};
