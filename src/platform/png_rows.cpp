/*
 * Decodes a PNG held in memory into a KitImage of 0xAARRGGBB pixels with libpng, which pulls its
 * bytes through a cursor over the caller's buffer. kitDecodePngRows creates the libpng structures,
 * and readRows sets the error jump target and reads the header. Files over eight bits a sample, or
 * with a colour profile or non-sRGB gamma, come back Declined. Interlaced files are expanded by
 * libpng straight into the image rows. The rest are read one packed row at a time and turned into
 * pixels through a 256-entry table (gray, palette) or per-sample code (gray-alpha, RGB, RGBA), and
 * any result but Decoded clears the image.
 */
#include "platform/png_rows.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/pixels.h"

namespace {

// at counts the bytes already handed to libpng and never exceeds size.
struct PngMemory {
  const uint8_t* bytes;
  size_t size;
  size_t at;
};

void pngRowsRead(png_structp png, png_bytep into, png_size_t n) {
  auto* mem = static_cast<PngMemory*>(png_get_io_ptr(png));
  // Compared against the bytes left, so at + n cannot wrap. png_error lands at readRows's setjmp,
  // which gives Failed.
  if (n > mem->size - mem->at) png_error(png, "truncated");
  std::memcpy(into, mem->bytes + mem->at, n);
  mem->at += n;
}

// Every libpng error jumps back to the setjmp in readRows, and warnings are dropped.
void pngRowsFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngRowsWarn(png_structp, png_const_charp) {}

// Gamma the general reader leaves alone: none stated, or sRGB's own.
bool plainGamma(png_structp png, png_infop info) {
  // A profile or chromaticities means the colours need converting, even when an sRGB chunk is also
  // present.
  if (png_get_valid(png, info, PNG_INFO_iCCP) || png_get_valid(png, info, PNG_INFO_cHRM)) return false;
  if (png_get_valid(png, info, PNG_INFO_sRGB)) return true;
  if (!png_get_valid(png, info, PNG_INFO_gAMA)) return true;
  png_fixed_point gamma = 0;
  png_get_gAMA_fixed(png, info, &gamma);
  // gAMA is stored times 100000, so either rounding of 1/2.2 passes.
  return gamma == 45455 || gamma == 45454;
}

// 0xAARRGGBB for every sample value of a gray or palette image of up to
// eight bits, as libpng's expansion would give it: gray scaled to eight
// bits, the tRNS key or palette alphas applied, indices past the palette
// black.
void buildSampleTable(png_structp png, png_infop info, int depth, int colourType, uint32_t table[256]) {
  const unsigned values = 1u << depth;
  // For depth 2: values 4, mask 3.
  const unsigned mask = values - 1;
  png_bytep alphas = nullptr;
  int alphaCount = 0;
  png_color_16p key = nullptr;
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_get_tRNS(png, info, &alphas, &alphaCount, &key);
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp palette = nullptr;
    int paletteCount = 0;
    png_get_PLTE(png, info, &palette, &paletteCount);
    for (unsigned v = 0; v < 256; ++v) {
      uint32_t rgb = 0;
      // Indices past the palette keep rgb 0 (black).
      if (v < static_cast<unsigned>(paletteCount)) rgb = uint32_t{palette[v].red} << 16 | uint32_t{palette[v].green} << 8 | palette[v].blue;
      const uint32_t alpha = alphas && v < static_cast<unsigned>(alphaCount) ? alphas[v] : 0xFFu;
      table[v] = alpha << 24 | rgb;
    }
    return;
  }
  for (unsigned v = 0; v < 256; ++v) {
    // Every byte value is filled through v & mask, so any index a row produces is covered; at
    // depth 2, v = 2 gives 2 * 255 / 3 = 170, and at depth 8 gray equals v.
    const uint32_t gray = (v & mask) * 255 / mask;
    const bool clear = key && (v & mask) == (key->gray & mask);
    // Multiplying by 0x010101 copies the gray into red, green and blue.
    table[v] = (clear ? 0u : 0xFF000000u) | gray * 0x010101u;
  }
}

// One filtered-off row of samples to pixels.
void convertRow(const uint8_t* in, uint32_t* out, png_uint_32 width, int depth, int colourType,
                const uint32_t table[256], const png_color_16* key) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE: {
      if (depth == 8) {
        for (png_uint_32 x = 0; x < width; ++x) out[x] = table[in[x]];
        return;
      }
      // Samples are packed most significant first; at depth 4, perByte is 2, x = 2 gives shift 4
      // (high nibble of byte 1), and x = 3 gives shift 0.
      const int perByte = 8 / depth;
      const unsigned mask = (1u << depth) - 1;
      for (png_uint_32 x = 0; x < width; ++x) {
        const int shift = 8 - depth * (1 + static_cast<int>(x % perByte));
        out[x] = table[(in[x / perByte] >> shift) & mask];
      }
      return;
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      // Each gray-alpha sample is gray, then alpha.
      for (png_uint_32 x = 0; x < width; ++x) out[x] = uint32_t{in[2 * x + 1]} << 24 | in[2 * x] * 0x010101u;
      return;
    case PNG_COLOR_TYPE_RGB:
      for (png_uint_32 x = 0; x < width; ++x) {
        const uint8_t* p = in + 3 * x;
        // Only the key's low eight bits count, since depth is 8 here.
        const bool clear = key && p[0] == (key->red & 0xFF) && p[1] == (key->green & 0xFF) && p[2] == (key->blue & 0xFF);
        out[x] = (clear ? 0u : 0xFF000000u) | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      }
      return;
    default:  // RGBA
      for (png_uint_32 x = 0; x < width; ++x) {
        const uint8_t* p = in + 4 * x;
        out[x] = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      }
      return;
  }
}

// Everything that may be skipped by the longjmp lives in the caller's frame
// or in libpng's structures, so nothing here needs unwinding.
PngRowsResult readRows(png_structp png, png_infop info, PngMemory& mem, KitImage& out,
                       std::vector<png_bytep>& rows, std::vector<uint8_t>& samples) {
  // Armed before any libpng call, so a failure anywhere below returns Failed. The vectors live in
  // the caller's frame and survive the jump.
  if (setjmp(png_jmpbuf(png))) return PngRowsResult::Failed;
  png_set_read_fn(png, &mem, pngRowsRead);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int depth = png_get_bit_depth(png, info);
  const int colourType = png_get_color_type(png, info);
  // Declined comes before the size check, so such files go to the general reader even when
  // oversized.
  if (depth > 8 || !plainGamma(png, info)) return PngRowsResult::Declined;
  if (!kitImageSizeAllowed(width, height)) return PngRowsResult::Failed;
  // A tRNS chunk gives gray, RGB and palette images alpha too.
  out.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;

  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    // The passes land in place only through libpng's own expansion.
    png_set_expand(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // With alpha absent the filler makes every pixel four bytes, like the expanded alpha case.
    if (!out.hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
  }
  png_read_update_info(png, info);
  // The image is sized before the row pointers below point into it.
  kitSizeImage(out, static_cast<int>(width), static_cast<int>(height), 0);

  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    // The transforms must yield exactly four bytes a pixel, or the rows would overrun out.pixels.
    if (png_get_rowbytes(png, info) != size_t{width} * 4) return PngRowsResult::Declined;
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(out.pixels.data() + size_t{y} * width);
    png_read_image(png, rows.data());
    return PngRowsResult::Decoded;
  }

  // Rows as stored, turned to pixels by table: the sample expansions of
  // libpng make several passes a row, which cost seconds on a large image.
  uint32_t table[256];
  png_color_16p key = nullptr;
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_PALETTE) {
    buildSampleTable(png, info, depth, colourType, table);
  } else if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_get_tRNS(png, info, &alphas, &alphaCount, &key);
  }
  // With no transforms set, rowbytes is the packed row as stored.
  samples.resize(png_get_rowbytes(png, info));
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(png, samples.data(), nullptr);
    convertRow(samples.data(), out.pixels.data() + size_t{y} * width, width, depth, colourType, table, key);
  }
  return PngRowsResult::Decoded;
}

}  // namespace

PngRowsResult kitDecodePngRows(const uint8_t* bytes, size_t size, KitImage& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngRowsFail, pngRowsWarn);
  if (!png) return PngRowsResult::Failed;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return PngRowsResult::Failed;
  }
  PngMemory mem{bytes, size, 0};
  std::vector<png_bytep> rows;
  std::vector<uint8_t> samples;
  const PngRowsResult result = readRows(png, info, mem, out, rows, samples);
  png_destroy_read_struct(&png, &info, nullptr);
  // A failed or declined read leaves no partial image behind.
  if (result != PngRowsResult::Decoded) out = KitImage{};
  return result;
}
