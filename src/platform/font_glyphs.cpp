#include "platform/font_glyphs.h"

#include <algorithm>
#include <cmath>

#include FT_OUTLINE_H
#include FT_SIZES_H

#include "platform/font_faces.h"

namespace {

// Grey dilation of the coverage by a disc: each edge pixel takes the
// strongest coverage within the edge width, so anti-aliased glyphs get
// anti-aliased edges and plain glyphs solid ones.
void dilate(const std::vector<uint8_t>& cover, int w, int h, int radius, std::vector<uint8_t>& out) {
  out.assign(cover.size(), 0);
  std::vector<std::pair<int, int>> offsets;
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (dx * dx + dy * dy <= radius * radius + radius) offsets.emplace_back(dx, dy);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t c = cover[static_cast<size_t>(y) * w + x];
      if (c == 0) continue;
      for (auto [dx, dy] : offsets) {
        const int tx = x + dx, ty = y + dy;
        if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
        uint8_t& e = out[static_cast<size_t>(ty) * w + tx];
        if (e < c) e = c;
      }
    }
  }
}

}  // namespace

KitFont::~KitFont() {
  // Sizes belong to their faces; drop them before the face references go.
  if (primary_.size) FT_Done_Size(primary_.size);
  if (fallback_.size) FT_Done_Size(fallback_.size);
}

bool KitFont::openSized(SizedFace& out, const KitFontFile& file) {
  out.face = kitOpenFace(file);
  if (!out.face) return false;
  if (FT_New_Size(out.face.get(), &out.size) != 0) {
    out.size = nullptr;
    out.face.reset();
    return false;
  }
  FT_Activate_Size(out.size);
  if (FT_Set_Pixel_Sizes(out.face.get(), 0, static_cast<FT_UInt>(spec_.size)) != 0) {
    FT_Done_Size(out.size);
    out.size = nullptr;
    out.face.reset();
    return false;
  }
  return true;
}

std::unique_ptr<KitFont> KitFont::create(const KitFontSpec& spec) {
  std::unique_ptr<KitFont> font(new KitFont());
  font->spec_ = spec;
  if (!font->openSized(font->primary_, spec.file)) return nullptr;
  const FT_Size_Metrics& m = font->primary_.size->metrics;
  // The cell is `size` high; the baseline divides it as the face divides
  // its ascent and descent, so faces with tall ascents still fit the cell.
  const double ascent = static_cast<double>(m.ascender);
  const double descent = -static_cast<double>(m.descender);
  font->baseline_ = (ascent > 0 && ascent + descent > 0)
                        ? static_cast<int>(std::lround(spec.size * ascent / (ascent + descent)))
                        : static_cast<int>(std::lround(spec.size * 0.88));
  if (spec.thickness > 6) font->embolden_ = static_cast<FT_Pos>(spec.size) * 64 * (spec.thickness - 6) / 40;
  return font;
}

const KitGlyph& KitFont::glyph(char32_t code) {
  if (code < 128) {
    auto& slot = ascii_[code];
    if (!slot) {
      slot = std::make_unique<KitGlyph>();
      rasterise(code, *slot);
    }
    return *slot;
  }
  if (auto it = others_.find(code); it != others_.end()) return it->second;
  // A text rarely needs more distinct characters than the cache holds; when
  // one does, starting afresh costs one rasterising of each again.
  if (others_.size() >= static_cast<size_t>(std::max(spec_.cacheGlyphs, 1))) others_.clear();
  KitGlyph& g = others_[code];
  rasterise(code, g);
  return g;
}

void KitFont::rasterise(char32_t code, KitGlyph& out) {
  ++rasterised_;
  out = KitGlyph{};
  SizedFace* use = &primary_;
  FT_UInt index = FT_Get_Char_Index(primary_.face.get(), code);
  if (index == 0 && code >= 0x80) {
    // Characters the face lacks come from the Japanese Gothic fallback, as
    // the original system's font linking showed them.
    if (!fallbackTried_) {
      fallbackTried_ = true;
      if (auto file = kitFallbackFontFace(); file && !(*file == spec_.file)) openSized(fallback_, *file);
    }
    if (fallback_.face) {
      FT_UInt alt = FT_Get_Char_Index(fallback_.face.get(), code);
      if (alt != 0) {
        use = &fallback_;
        index = alt;
      }
    }
  }
  FT_Face face = use->face.get();
  FT_Activate_Size(use->size);
  FT_Matrix shear{0x10000, spec_.italic ? 0x3800 : 0, 0, 0x10000};
  FT_Set_Transform(face, &shear, nullptr);
  const bool aa = antialiased();
  const FT_Int32 flags = FT_LOAD_NO_BITMAP | (aa ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO);
  if (FT_Load_Glyph(face, index, flags) != 0) return;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && embolden_ > 0) FT_Outline_Embolden(&slot->outline, embolden_);
  out.advance = static_cast<int>((slot->advance.x + (slot->format == FT_GLYPH_FORMAT_OUTLINE ? embolden_ : 0) + 32) >> 6);
  if (FT_Render_Glyph(slot, aa ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return;
  const FT_Bitmap& bmp = slot->bitmap;
  if (bmp.width == 0 || bmp.rows == 0) return;
  const int margin = spec_.edgeSize;
  const int bw = static_cast<int>(bmp.width), bh = static_cast<int>(bmp.rows);
  out.width = bw + 2 * margin;
  out.height = bh + 2 * margin;
  out.left = slot->bitmap_left - margin;
  out.top = baseline_ - slot->bitmap_top - margin;
  out.cover.assign(static_cast<size_t>(out.width) * out.height, 0);
  for (int y = 0; y < bh; ++y) {
    const unsigned char* row = bmp.buffer + static_cast<ptrdiff_t>(y) * bmp.pitch;
    uint8_t* dst = out.cover.data() + static_cast<size_t>(y + margin) * out.width + margin;
    if (bmp.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int x = 0; x < bw; ++x) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    } else {
      std::copy(row, row + bw, dst);
    }
  }
  if (margin > 0) dilate(out.cover, out.width, out.height, margin, out.edge);
}
