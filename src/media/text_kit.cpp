/*
 * Builds the TextKit table that sends font and text operations to the platform kit. Each entry is
 * a capture-less lambda that forwards to one kit call and fills in the UTF-8 charset and the fixed
 * extra arguments that the table's signatures leave out. The global textKit starts as this table,
 * so callers reach the kit until a TextKitScope swaps the table. Only fallbackFamily does work of
 * its own: it chooses which family name of the installed fallback face to hand out.
 */
#include "media/text_kit.h"

#include "platform/draw_graph.h"
#include "platform/draw_state.h"
#include "platform/font_faces.h"
#include "platform/fonts.h"
#include "platform/handles.h"
#include "platform/text_draw.h"

namespace {

// The charset argument of the kit's font calls: texts are UTF-8.
constexpr int kUtf8Charset = 7;

// Returns the first non-empty all-ASCII family name of the kit's fallback face. It is empty when
// there is no face or the face lists no names. For example, a list holding a name in Japanese
// script and then "Gothic" gives "Gothic".
std::string fallbackFamily() {
  const auto face = kitFallbackFontFace();
  if (!face) return {};
  const std::vector<std::string> names = kitFontFileFamilyNames(face->path);
  // A Latin name reads better in logs; every name finds the same face.
  for (const std::string& name : names) {
    bool ascii = true;
    // Any byte of 0x80 or above is part of a multi-byte UTF-8 character, so one such byte marks
    // the whole name as non-ASCII.
    for (unsigned char c : name) ascii = ascii && c < 0x80;
    if (ascii && !name.empty()) return name;
  }
  // With no ASCII name, the first name is taken whatever its script.
  return names.empty() ? std::string() : names.front();
}

}  // namespace

TextKit kitTextKit() {
  TextKit kit;
  kit.createFont = [](std::string_view face, int size, int thickness, int type, int edgeSize) {
    return kitCreateFont(face, size, thickness, type, kUtf8Charset, edgeSize, 0, -1);
  };
  kit.releaseFont = [](int32_t font) { kitReleaseHandle(font); };
  kit.isFontAvailable = [](std::string_view face) { return kitIsFontAvailable(face, kUtf8Charset) != 0; };
  kit.installedFallbackFace = fallbackFamily;
  kit.setFontCacheSize = [](int glyphs) { kitSetFontCacheSize(glyphs); };
  kit.setDefaultFont = [](std::string_view face, int size, int thickness, int type) {
    kitSetDefaultFontName(face, kUtf8Charset);
    kitSetDefaultFontSize(size);
    kitSetDefaultFontThickness(thickness);
    kitSetDefaultFontType(type);
  };
  kit.textWidth = [](std::string_view text, int32_t font) {
    return kitGetTextWidth(text, static_cast<int>(text.size()), font, 0);
  };
  // Both kit checks must pass, so a valid font whose glyph texture is not cached still counts as
  // unusable.
  kit.fontUsable = [](int32_t font) { return kitIsFontTextureCached(font) != 0 && kitIsFontValid(font) != 0; };
  kit.drawText = [](int x, int y, std::string_view text, uint32_t colour, int32_t font, uint32_t edgeColour) {
    return kitDrawTextWithFont(x, y, text, colour, font, edgeColour, 0);
  };
  kit.drawTextScaled = [](double x, double y, double rateX, double rateY, std::string_view text, uint32_t colour,
                          int32_t font, uint32_t edgeColour) {
    return kitDrawTextScaled(x, y, rateX, rateY, text, colour, font, edgeColour, 0);
  };
  kit.drawTextRotated = [](int x, int y, double rateX, double rateY, double angle, uint32_t colour, int32_t font,
                           uint32_t edgeColour, std::string_view text) {
    return kitDrawTextRotated(x, y, rateX, rateY, 0, 0, angle, colour, font, edgeColour, 0, text);
  };
  kit.setDrawFilter = [](int filter) { kitSetDrawFilter(filter); };
  kit.drawGraphStretched = [](int x1, int y1, int x2, int y2, int32_t graph) {
    return kitDrawGraphStretched(x1, y1, x2, y2, graph, 1);
  };
  kit.drawGraphRotated = [](int x, int y, double rateX, double rateY, double angle, int32_t graph) {
    return kitDrawGraphRotated(x, y, 0, 0, rateX, rateY, angle, graph, 1, 0, 0);
  };
  return kit;
}

// Starts out as the kit's own operations, so any call made outside a TextKitScope goes to the
// platform.
TextKit textKit = kitTextKit();
