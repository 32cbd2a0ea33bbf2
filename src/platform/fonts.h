#pragma once
// The kit's fonts: font handles, the default font used by texts drawn
// without a handle, and the questions the text layer asks about faces.
//
// Font types: 0 plain, 1 plain with edge, 2 and 34 anti-aliased, 3 and 35
// anti-aliased with edge (bit 0 edge, bit 1 anti-aliasing, 32 the finer
// anti-aliasing; both anti-aliased kinds use FreeType's full 256 levels).
// Thickness 0..9: up to 6 the face is drawn as designed, 7..9 embolden its
// outlines by (thickness - 6) x size / 40 pixels, widening the advance by
// the same amount. An edge is drawn around the glyph, reaching the edge
// width outside its cell in every direction; it never widens the advance.

#include <cstdint>
#include <string>
#include <string_view>

class KitFont;

// Creates a font. An empty face name, or -1 for size, thickness, type or
// edge size, takes the default setting (edge size 1 for edged types). An
// unknown face falls back to a Japanese Gothic. The charset is ignored:
// texts are UTF-8. `reuseHandle` is ignored; a new handle is returned.
// The handle, or -1 when no face can be opened or the size is refused
// (1..512 pixels).
int32_t kitCreateFont(std::string_view face, int size, int thickness, int type, int charset = -1,
                      int edgeSize = -1, int italic = 0, int32_t reuseHandle = -1);
// Deletes every font handle of the process. Returns the number deleted.
int kitDeleteAllFonts();
// Non-zero when a face of that name is registered by the game, installed,
// or stood in for by an installed face (the usual Windows faces).
int kitIsFontAvailable(std::string_view face, int charset = -1);
// 1 for a live font handle, 0 otherwise.
int kitIsFontValid(int32_t font);
// 1 when the font's glyphs can be cached (always, for a live font), else 0.
int kitIsFontTextureCached(int32_t font);
// Glyphs kept per font created afterwards; every font keeps at least 1024
// (the cache costs only memory). 0, or -1 for a count below 1.
int kitSetFontCacheSize(int glyphs);

// The default font. Settings take effect at the next text drawn with it.
int kitSetDefaultFontName(std::string_view face, int charset = -1);
int kitSetDefaultFontSize(int size);
int kitSetDefaultFontThickness(int thickness);
int kitSetDefaultFontType(int type, int edgeSize = -1);
int kitGetDefaultFontSize();
int kitGetDefaultFontType();

// The font behind a handle, or null.
KitFont* kitFontOf(int32_t font);
// The default font as set now; null only when no face can be opened.
KitFont* kitDefaultFont();
