/*
 * Tests the player's PNG decoder against libpng's simplified reader. writePng uses libpng to
 * encode random rows in a chosen form: depth, colour type, interlacing, transparency chunk,
 * palette size and gamma. simplifiedRead decodes those same bytes to BGRA through png_image, and
 * kitDecodeImage must give the same size, alpha flag and pixels. One test sweeps 21 forms at three
 * sizes. The other damages one valid file 3000 times and requires both readers to agree on
 * refusal, with refused reads leaving no pixels.
 */
#include <png.h>

#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/image_codec.h"

namespace {

struct PngForm {
  const char* name;
  int depth;
  int colourType;
  bool interlaced;
  bool transparencyChunk;
  int paletteEntries;  // fewer than the depth allows leaves indices past the end
  int gamma;           // 0: no gAMA chunk
};

// libpng's write callback. The io pointer is the vector handed to png_set_write_fn, and each chunk
// libpng emits is appended to it in order.
void appendBytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

std::vector<uint8_t> writePng(const PngForm& form, int width, int height, std::mt19937& random) {
  std::vector<uint8_t> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &bytes, appendBytes, nullptr);
  png_set_check_for_invalid_index(png, 0);  // out-of-range indices are part of the table
  png_set_IHDR(png, info, width, height, form.depth, form.colourType,
               form.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The palette holds paletteEntries random colours. With fewer entries than the depth can index,
  // the random indices below can point past its end.
  if (form.colourType == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> palette(form.paletteEntries);
    for (png_color& c : palette) c = {static_cast<png_byte>(random()), static_cast<png_byte>(random()), static_cast<png_byte>(random())};
    png_set_PLTE(png, info, palette.data(), form.paletteEntries);
    if (form.transparencyChunk) {
      // The alpha table covers only the first half of the palette plus one; for example, 7 entries
      // give 4 alphas. Under the PNG standard, the remaining entries count as opaque.
      std::vector<png_byte> alphas(form.paletteEntries / 2 + 1);
      for (png_byte& a : alphas) a = static_cast<png_byte>(random());
      png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    }
  } else if (form.transparencyChunk) {
    // The colour key for gray and RGB forms. Gray uses 1, and RGB uses (1, 2, 3). The bias towards
    // small bytes below makes keyed pixels likely.
    png_color_16 key{};
    key.gray = 1;
    key.red = 1;
    key.green = 2;
    key.blue = 3;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  // libpng takes gamma times 100000, so 45455 is about 1/2.2 and 100000 is 1.0.
  if (form.gamma) png_set_gAMA_fixed(png, info, form.gamma);
  png_write_info(png, info);
  // Palette and gray have one sample per pixel.
  const int channels = form.colourType == PNG_COLOR_TYPE_RGB ? 3 : form.colourType == PNG_COLOR_TYPE_RGBA ? 4
                       : form.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
  // Rows are rounded up to whole bytes. For example, gray 1-bit at width 13 needs (13 + 7) / 8 = 2
  // bytes, leaving 3 bits unused, and RGBA 16-bit at width 13 needs 104 bytes.
  const size_t rowBytes = (static_cast<size_t>(width) * channels * form.depth + 7) / 8;
  std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>(rowBytes));
  // Small values often, so the transparency key and the low indices come up.
  for (auto& row : rows)
    for (png_byte& b : row) b = static_cast<png_byte>(random() % 3 == 0 ? random() % 4 : random());
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// What libpng's simplified reader makes of the file: the reader the player
// used for every PNG before, kept as the yardstick.
bool simplifiedRead(const std::vector<uint8_t>& bytes, KitImage& out) {
  // png_image requires a zeroed struct with its version set before begin_read.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  // The file's own alpha flag is captured before the format is overwritten with the requested
  // output.
  out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // BGRA bytes read as one little-endian uint32 give alpha in the top byte, the layout the
  // decoder's pixels are compared in.
  image.format = PNG_FORMAT_BGRA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
  // A row stride of 0 lets libpng derive it from the width, and the null background and colour map
  // are not needed for a direct BGRA format.
  const bool ok = png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

TEST(PngDecodeTest, EveryFormDecodesAsLibpngsSimplifiedReaderDoes) {
  const PngForm forms[] = {
      {"gray 1", 1, PNG_COLOR_TYPE_GRAY, false, false, 0, 0},
      {"gray 2 keyed", 2, PNG_COLOR_TYPE_GRAY, false, true, 0, 0},
      {"gray 4", 4, PNG_COLOR_TYPE_GRAY, false, false, 0, 0},
      {"gray 8 keyed", 8, PNG_COLOR_TYPE_GRAY, false, true, 0, 0},
      {"gray 8 interlaced", 8, PNG_COLOR_TYPE_GRAY, true, false, 0, 0},
      {"gray 16", 16, PNG_COLOR_TYPE_GRAY, false, false, 0, 0},
      {"palette 1", 1, PNG_COLOR_TYPE_PALETTE, false, false, 2, 0},
      {"palette 2 short", 2, PNG_COLOR_TYPE_PALETTE, false, false, 3, 0},
      {"palette 4 alphas", 4, PNG_COLOR_TYPE_PALETTE, false, true, 16, 0},
      {"palette 8 short alphas", 8, PNG_COLOR_TYPE_PALETTE, false, true, 7, 0},
      {"palette 8 interlaced", 8, PNG_COLOR_TYPE_PALETTE, true, true, 200, 0},
      {"gray alpha 8", 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, false, 0, 0},
      {"rgb 8", 8, PNG_COLOR_TYPE_RGB, false, false, 0, 0},
      {"rgb 8 keyed", 8, PNG_COLOR_TYPE_RGB, false, true, 0, 0},
      {"rgb 8 keyed interlaced", 8, PNG_COLOR_TYPE_RGB, true, true, 0, 0},
      {"rgb 8 sRGB gamma", 8, PNG_COLOR_TYPE_RGB, false, false, 0, 45455},
      {"rgb 8 other gamma", 8, PNG_COLOR_TYPE_RGB, false, false, 0, 100000},
      {"rgb 16", 16, PNG_COLOR_TYPE_RGB, false, false, 0, 0},
      {"rgba 8", 8, PNG_COLOR_TYPE_RGBA, false, false, 0, 0},
      {"rgba 8 interlaced", 8, PNG_COLOR_TYPE_RGBA, true, false, 0, 0},
      {"rgba 16", 16, PNG_COLOR_TYPE_RGBA, false, false, 0, 0},
  };
  // A fixed seed makes every run write the same files.
  std::mt19937 random(7);
  for (const PngForm& form : forms) {
    // Odd widths leave part of the last byte of sub-byte rows unused.
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{13, 5}, std::pair{37, 11}}) {
      SCOPED_TRACE(testing::Message() << form.name << " " << width << "x" << height);
      // Each form and size gets a fresh random file, because the generator advances across calls.
      const std::vector<uint8_t> bytes = writePng(form, width, height, random);
      KitImage expected, got;
      // The yardstick must accept every undamaged file, or the comparison means nothing.
      ASSERT_TRUE(simplifiedRead(bytes, expected));
      ASSERT_TRUE(kitDecodeImage(bytes.data(), bytes.size(), got));
      EXPECT_EQ(got.width, expected.width);
      EXPECT_EQ(got.height, expected.height);
      EXPECT_EQ(got.hasAlpha, expected.hasAlpha);
      EXPECT_EQ(got.pixels, expected.pixels);
    }
  }
}

TEST(PngDecodeTest, DamagedFilesAreRefusedOrReadAsTheSimplifiedReaderReadsThem) {
  std::mt19937 random(11);
  // One keyed RGB 8 file of 29 x 17 is damaged in different ways.
  const std::vector<uint8_t> whole = writePng({"rgb 8", 8, PNG_COLOR_TYPE_RGB, false, true, 0, 0}, 29, 17, random);
  int decoded = 0;
  for (int attempt = 0; attempt < 3000; ++attempt) {
    std::vector<uint8_t> bytes = whole;
    // The damage point is at least byte 8, past the 8-byte PNG signature, so it lands in the
    // chunks.
    const size_t at = 8 + random() % (bytes.size() - 8);
    if (attempt % 3 == 0) bytes.resize(at);  // truncated
    else bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
    KitImage expected, got;
    const bool expectedOk = simplifiedRead(bytes, expected);
    const bool gotOk = kitDecodeImage(bytes.data(), bytes.size(), got);
    // The decoder must refuse exactly the files the simplified reader refuses.
    ASSERT_EQ(gotOk, expectedOk) << "attempt " << attempt;
    if (gotOk) {
      ++decoded;
      ASSERT_EQ(got.pixels, expected.pixels) << "attempt " << attempt;
    } else {
      // A refused read leaves no partial image behind.
      EXPECT_TRUE(got.pixels.empty());
    }
  }
  // At least one damaged file must still decode, so the pixel comparison above actually runs.
  EXPECT_GT(decoded, 0);
}

}  // namespace
