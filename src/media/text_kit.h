#pragma once
// The kit operations that fonts and text drawing use, gathered in one
// table. The game's own code fills it with the kit; tests put a recorder in
// its place to see every font made and every glyph and image drawn without
// a window, and put the kit back afterwards (TextKitScope).

#include <cstdint>
#include <string>
#include <string_view>

struct TextKit {
  // Fonts. A creation result of 0 or below is a failure.
  int32_t (*createFont)(std::string_view face, int size, int thickness, int type, int edgeSize) = nullptr;
  void (*releaseFont)(int32_t font) = nullptr;
  bool (*isFontAvailable)(std::string_view face) = nullptr;
  // The family name of a face that is installed here and shows Japanese;
  // empty when no font at all is installed.
  std::string (*installedFallbackFace)() = nullptr;
  void (*setFontCacheSize)(int glyphs) = nullptr;
  // The kit's default font, for texts drawn without a font of the cache.
  void (*setDefaultFont)(std::string_view face, int size, int thickness, int type) = nullptr;

  // Glyphs. Widths are in drawing pixels.
  int (*textWidth)(std::string_view text, int32_t font) = nullptr;
  // False when the font is no live font or cannot cache its glyphs.
  bool (*fontUsable)(int32_t font) = nullptr;
  // Draw results: 0, or -1 when the draw failed.
  int (*drawText)(int x, int y, std::string_view text, uint32_t colour, int32_t font, uint32_t edgeColour) = nullptr;
  int (*drawTextScaled)(double x, double y, double rateX, double rateY, std::string_view text, uint32_t colour,
                        int32_t font, uint32_t edgeColour) = nullptr;
  int (*drawTextRotated)(int x, int y, double rateX, double rateY, double angle, uint32_t colour, int32_t font,
                         uint32_t edgeColour, std::string_view text) = nullptr;

  // Images placed in texts.
  void (*setDrawFilter)(int filter) = nullptr;
  int (*drawGraphStretched)(int x1, int y1, int x2, int y2, int32_t graph) = nullptr;
  // Scaled and turned about the graph's top-left corner, which lands on (x, y).
  int (*drawGraphRotated)(int x, int y, double rateX, double rateY, double angle, int32_t graph) = nullptr;
};

// The kit's own operations.
TextKit kitTextKit();

// The table every font and text operation calls through.
extern TextKit textKit;

// Puts a replacement in place for a scope and the previous table back at
// its end.
class TextKitScope {
 public:
  explicit TextKitScope(const TextKit& replacement) : saved_(textKit) { textKit = replacement; }
  ~TextKitScope() { textKit = saved_; }
  TextKitScope(const TextKitScope&) = delete;
  TextKitScope& operator=(const TextKitScope&) = delete;

 private:
  TextKit saved_;
};
