/*
 * Turns font requests into KitFont objects under handles and keeps one lazily built default font.
 * makeFont fills each empty or negative argument from the shared default settings, checks the
 * size, resolves the face to a file and builds the spec; kitCreateFont and kitDefaultFont both go
 * through it. The default setters compare against the stored setting and drop the cached default
 * font only on a real change, so the next kitDefaultFont call rebuilds it.
 */
#include "platform/fonts.h"

#include <algorithm>

#include "platform/font_faces.h"
#include "platform/font_glyphs.h"
#include "platform/handles.h"

namespace {

// Largest size in pixels accepted both by font creation and by the default size setter; sizes
// below 1 are refused too.
constexpr int kMaxFontSize = 512;

struct DefaultFont {
  std::string face = "ＭＳ ゴシック";
  int size = 16;
  int thickness = 6;
  int type = 0;
  int edgeSize = 1;
  int cacheGlyphs = 1024;
  std::unique_ptr<KitFont> font;  // made on first use after a change
  // Set when the last build from these settings gave no font, so kitDefaultFont does not retry a
  // failing face on every draw; any setting change clears it.
  bool failed = false;
};

DefaultFont& defaults() {
  static DefaultFont d;
  return d;
}

void defaultsChanged() {
  defaults().font.reset();
  defaults().failed = false;
}

std::unique_ptr<KitFont> makeFont(std::string_view face, int size, int thickness, int type, int edgeSize,
                                  bool italic) {
  const DefaultFont& d = defaults();
  if (face.empty()) face = d.face;
  if (size < 0) size = d.size;
  if (thickness < 0) thickness = d.thickness;
  if (type < 0) type = d.type;
  if (size < 1 || size > kMaxFontSize) return nullptr;
  auto file = kitResolveFontFace(face);
  if (!file) return nullptr;
  KitFontSpec spec;
  spec.file = *file;
  spec.size = size;
  spec.thickness = std::clamp(thickness, 0, 9);
  spec.type = type;
  // The edge width applies only to types with the edge bit: -1 becomes 1 and the rest is held to
  // 1..16, so 40 gives 16, while a type without the bit always gets 0.
  spec.edgeSize = (type & kKitFontEdgeBit) ? std::clamp(edgeSize < 0 ? 1 : edgeSize, 1, 16) : 0;
  spec.italic = italic;
  spec.cacheGlyphs = d.cacheGlyphs;
  return KitFont::create(spec);
}

}  // namespace

int32_t kitCreateFont(std::string_view face, int size, int thickness, int type, int, int edgeSize, int italic,
                      int32_t) {
  auto font = makeFont(face, size, thickness, type, edgeSize, italic != 0);
  if (!font) return -1;
  return kitNewHandle(KitHandleType::Font, std::move(font));
}

int kitDeleteAllFonts() { return kitReleaseAllHandles(KitHandleType::Font); }

int kitIsFontAvailable(std::string_view face, int) { return kitFindFontFace(face) ? 1 : 0; }

KitFont* kitFontOf(int32_t font) { return kitHandleAs<KitFont>(font, KitHandleType::Font); }

int kitIsFontValid(int32_t font) { return kitFontOf(font) ? 1 : 0; }

int kitIsFontTextureCached(int32_t font) { return kitFontOf(font) ? 1 : 0; }

int kitSetFontCacheSize(int glyphs) {
  if (glyphs < 1) return -1;
  defaults().cacheGlyphs = std::max(glyphs, 1024);
  return 0;
}

int kitSetDefaultFontName(std::string_view face, int) {
  // Screens set the default font every frame; only a change costs a new
  // font (and its glyphs).
  if (defaults().face == face) return 0;
  defaults().face = std::string(face);
  defaultsChanged();
  return 0;
}

int kitSetDefaultFontSize(int size) {
  if (size < 1 || size > kMaxFontSize) return -1;
  if (defaults().size != size) defaultsChanged();
  defaults().size = size;
  return 0;
}

int kitSetDefaultFontThickness(int thickness) {
  thickness = std::clamp(thickness, 0, 9);
  if (defaults().thickness != thickness) defaultsChanged();
  defaults().thickness = thickness;
  return 0;
}

int kitSetDefaultFontType(int type, int edgeSize) {
  if (type < 0) return -1;
  DefaultFont& d = defaults();
  // A negative edge size keeps the current one, so changing only the type does not reset the edge
  // width.
  const int edge = edgeSize < 0 ? d.edgeSize : edgeSize;
  if (d.type != type || d.edgeSize != edge) defaultsChanged();
  d.type = type;
  d.edgeSize = edge;
  return 0;
}

int kitGetDefaultFontSize() { return defaults().size; }

int kitGetDefaultFontType() { return defaults().type; }

KitFont* kitDefaultFont() {
  DefaultFont& d = defaults();
  if (!d.font && !d.failed) {
    d.font = makeFont(d.face, d.size, d.thickness, d.type, d.edgeSize, false);
    d.failed = !d.font;
  }
  return d.font.get();
}
