/*
 * Decodes PNG, 24-bit BMP, TIFF and JPEG data into graph handles and checks the pixels they read
 * back, with colours packed as 0xAARRGGBB. Damaged or oversized data, and missing files, must be
 * refused with -1 and leave no graph behind. Graphs are also reloaded in place, derived views are
 * checked to follow the reload, and the screen is captured into soft images and graphs. Screen
 * contents are saved as PNG or JPEG and loaded again. Handle -2 names the back buffer throughout.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <tiffio.h>

#include "graphics_fixture.h"
#include "platform/image_codec.h"

namespace {

namespace fs = std::filesystem;

fs::path tempDir() {
  // The directory name carries the process id so that test processes running side by side do not
  // share files.
  fs::path p = fs::temp_directory_path() / ("kova_graphics_" + std::to_string(::getpid()));
  fs::create_directories(p);
  return p;
}

// Six pixels with different alphas, zero among them, so a round trip that lost or premultiplied
// alpha would show.
const std::vector<uint32_t> kPixels = {0xFFFF0000u, 0x8000FF00u, 0x00000000u, 0xFF0000FFu, 0x40FFFFFFu, 0xFF808080u};

std::vector<uint8_t> pngBytes() {
  std::vector<uint8_t> f;
  // Encodes the six pixels as a 3 x 2 image with alpha; index i sits at x = i % 3, y = i / 3.
  kitEncodePng(kPixels.data(), 3, 2, 3, true, 6, f);
  return f;
}

// A 24-bit bottom-up BMP of 2 x 2: rows padded to 8 bytes.
std::vector<uint8_t> bmp24() {
  // Pixel data follows the 54-byte file and info headers of the BMP format.
  std::vector<uint8_t> b = bmp24Blank(2, 2);
  // Bottom row first: blue, green; then top row: red, white (BGR order).
  const uint8_t rows[16] = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
  // Each row is 2 x 3 = 6 bytes of colour plus 2 of padding; rows are stored bottom row first.
  std::copy(rows, rows + 16, b.begin() + 54);
  return b;
}

TEST_F(GraphicsTest, DecodesPngWithAlphaAndBmp) {
  std::vector<uint8_t> png = pngBytes();
  int32_t g = kitCreateGraphFromMemory(png.data(), png.size());
  ASSERT_GT(g, 0);
  // For example, i = 4 reads x = 1, y = 1.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(kitGetGraphPixel(g, i % 3, i / 3), kPixels[i]) << i;

  std::vector<uint8_t> b = bmp24();
  int32_t m = kitCreateGraphFromMemory(b.data(), b.size());
  ASSERT_GT(m, 0);
  // The second stored row becomes y = 0, so red lands at (0, 0) and blue at (0, 1).
  EXPECT_EQ(kitGetGraphPixel(m, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(kitGetGraphPixel(m, 1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(kitGetGraphPixel(m, 0, 1), 0xFF0000FFu);
  EXPECT_EQ(kitGetGraphPixel(m, 1, 1), 0xFF00FF00u);
}

TEST_F(GraphicsTest, DecodesTiff) {
  fs::path file = tempDir() / "t.tif";
  // libtiff writes a 2 x 1 image with 8-bit RGB samples stored interleaved.
  TIFF* t = TIFFOpen(file.c_str(), "w");
  ASSERT_NE(t, nullptr);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  uint8_t row[6] = {10, 20, 30, 200, 100, 0};
  TIFFWriteScanline(t, row, 0, 0);
  TIFFClose(t);
  int32_t g = kitLoadGraph(file.string());
  ASSERT_GT(g, 0);
  // Samples 10, 20, 30 become 0x0A, 0x14, 0x1E, with alpha set to 0xFF because the file has none.
  EXPECT_EQ(kitGetGraphPixel(g, 0, 0), 0xFF0A141Eu);
  EXPECT_EQ(kitGetGraphPixel(g, 1, 0), 0xFFC86400u);
  fs::remove_all(file.parent_path());
}

TEST_F(GraphicsTest, DamagedImagesAreRefused) {
  std::vector<uint8_t> png = pngBytes();
  std::vector<uint8_t> bmp = bmp24();
  std::vector<uint8_t> jpeg;
  std::vector<uint32_t> px(64 * 64, 0xFF336699u);
  // A flat 64 x 64 JPEG at quality 90, cut in half below.
  kitEncodeJpeg(px.data(), 64, 64, 64, 90, false, jpeg);

  // Empty, three bytes, half a PNG, half a JPEG, a BMP cut to 60 bytes (6 pixel bytes), 64 bytes
  // of 0xFF, and a little-endian TIFF header whose directory runs past the end.
  std::vector<std::vector<uint8_t>> bad = {
      {},
      {'x', 'y', 'z'},
      std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2),
      std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2),
      std::vector<uint8_t>(bmp.begin(), bmp.begin() + 60),
      std::vector<uint8_t>(64, 0xFF),
      {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 2, 3},
  };
  // A BMP claiming 100000 x 100000 pixels, and one with an offset past its end.
  std::vector<uint8_t> huge = bmp;
  // Bytes 18 and 22 start the BMP's little-endian width and height fields.
  huge[18] = 0xA0, huge[19] = 0x86, huge[20] = 0x01;
  huge[22] = 0xA0, huge[23] = 0x86, huge[24] = 0x01;
  bad.push_back(huge);
  std::vector<uint8_t> offset = bmp;
  // Bytes 10 and 11 hold the low half of the BMP's pixel-data offset.
  offset[10] = 0xF0;
  offset[11] = 0xFF;
  bad.push_back(offset);
  std::vector<uint8_t> pngHuge = png;  // IHDR width 0x7FFFFFFF (CRC now wrong as well)
  pngHuge[16] = 0x7F, pngHuge[17] = 0xFF, pngHuge[18] = 0xFF, pngHuge[19] = 0xFF;
  bad.push_back(pngHuge);
  for (size_t i = 0; i < bad.size(); ++i)
    EXPECT_EQ(kitCreateGraphFromMemory(bad[i].data(), bad[i].size()), -1) << "case " << i;
  EXPECT_EQ(kitLoadGraph("/nonexistent/image.png"), -1);
  // No graph is created anywhere in this test, so a count of zero means no refused decode left a
  // handle allocated.
  EXPECT_EQ(kitGetGraphCount(), 0);
}

TEST_F(GraphicsTest, ReloadKeepsHandleAndViews) {
  std::vector<uint8_t> png = pngBytes();
  int32_t g = kitCreateGraphFromMemory(png.data(), png.size());
  // A 1 x 1 view of g at (2, 1), the place of kPixels[5].
  int32_t cell = kitDeriveGraph(2, 1, 1, 1, g);
  std::vector<uint32_t> grey(6, 0xFF777777u);
  std::vector<uint8_t> other;
  kitEncodePng(grey.data(), 3, 2, 3, false, 6, other);
  ASSERT_EQ(kitRecreateGraphFromMemory(other.data(), other.size(), g), 0);
  // The view shows the new pixels, so it reads g's storage rather than a copy taken when it was
  // made.
  EXPECT_EQ(kitGetGraphPixel(cell, 0, 0), 0xFF777777u);
  EXPECT_EQ(kitRecreateGraphFromMemory("junk", 4, g), -1);  // old pixels stay
  EXPECT_EQ(kitGetGraphPixel(g, 0, 0), 0xFF777777u);
  // Through the file reader the game's file layer supplies.
  kitSetFileReader([&](const std::string& path, std::vector<uint8_t>& out) {
    if (path != "Data/pic.png") return false;
    out = png;
    return true;
  });
  EXPECT_EQ(kitReloadGraph("Data/pic.png", g), 0);
  EXPECT_EQ(kitGetGraphPixel(cell, 0, 0), kPixels[5]);
  EXPECT_EQ(kitReloadGraph("Data/none.png", g), -1);
  int32_t loaded = kitLoadGraph("Data/pic.png");
  EXPECT_GT(loaded, 0);
  // The reader is cleared so later tests load from the real file system.
  kitSetFileReader(nullptr);
}

TEST_F(GraphicsTest, CaptureRoundTrip) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) kitSetGraphPixel(-2, x, y, 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 20));
  std::vector<uint32_t> before = screen();
  int32_t soft = kitMakeSoftImage(kW, kH);
  ASSERT_EQ(kitCopyScreenToSoftImage(0, 0, kW, kH, soft), 0);
  kitDeleteAllGraphs();  // soft images outlive graphs
  int32_t g = kitCreateGraphFromSoftImage(soft);
  ASSERT_GT(g, 0);
  kitClearDrawTarget();
  kitDrawGraph(0, 0, g, 0);
  EXPECT_EQ(screen(), before);

  int32_t part = kitMakeGraph(4, 4);
  // Part (0, 0) matches screen (2, 3) and part (3, 3) matches (5, 6), so the rectangle's right and
  // bottom edges are excluded.
  EXPECT_EQ(kitCopyScreenToGraph(2, 3, 6, 7, part), 0);
  EXPECT_EQ(kitGetGraphPixel(part, 0, 0), kitGetGraphPixel(-2, 2, 3));
  EXPECT_EQ(kitGetGraphPixel(part, 3, 3), kitGetGraphPixel(-2, 5, 6));
  EXPECT_EQ(kitDeleteSoftImage(soft), 0);
  // A deleted soft image cannot be deleted twice.
  EXPECT_EQ(kitDeleteSoftImage(soft), -1);
  EXPECT_EQ(kitDeleteSoftImage(-1), -1);
}

// The capture made in one step holds what a black image with the screen
// copied over it holds, whether the image is larger than the screen, the
// same size or smaller.
TEST_F(GraphicsTest, SoftImageOfScreenMatchesMakeThenCopy) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) kitSetGraphPixel(-2, x, y, 0x80000000u | uint32_t(x * 16) << 8 | uint32_t(y * 20));
  // Same size, larger both ways, smaller both ways, mixed, and a single pixel.
  const int sizes[][2] = {{kW, kH}, {kW + 3, kH + 2}, {kW - 5, kH - 4}, {kW + 2, kH - 3}, {1, 1}};
  for (const auto& size : sizes) {
    const int w = size[0], h = size[1];
    const int32_t made = kitMakeSoftImage(w, h);
    ASSERT_EQ(kitCopyScreenToSoftImage(0, 0, w, h, made), 0);
    const int32_t once = kitMakeSoftImageOfScreen(w, h);
    ASSERT_GT(once, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(kitGetSoftImagePixel(once, x, y), kitGetSoftImagePixel(made, x, y)) << w << "x" << h << " at " << x << "," << y;
    // A read one column past the width returns 0.
    EXPECT_EQ(kitGetSoftImagePixel(once, w, 0), 0u);
    kitDeleteSoftImage(made);
    kitDeleteSoftImage(once);
  }
  EXPECT_EQ(kitMakeSoftImageOfScreen(0, 5), -1);
}

TEST_F(GraphicsTest, PngAndJpegSaveAndReload) {
  fs::path dir = tempDir();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) kitSetGraphPixel(-2, x, y, x < kW / 2 ? 0xFFC83214u : 0xFF1464C8u);
  fs::path png = dir / "shot.png", jpg = dir / "shot.jpg";
  ASSERT_EQ(kitSaveGraphPng(-2, 0, 0, kW, kH, png.string(), 6), 0);
  // 95 is the JPEG quality.
  ASSERT_EQ(kitSaveScreenJpeg(0, 0, kW, kH, jpg.string(), 95, 1), 0);
  int32_t p = kitLoadGraph(png.string());
  int32_t j = kitLoadGraph(jpg.string());
  ASSERT_GT(p, 0);
  ASSERT_GT(j, 0);
  int w = 0, h = 0;
  kitGetGraphSize(j, &w, &h);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      ASSERT_EQ(kitGetGraphPixel(p, x, y), kitGetGraphPixel(-2, x, y));
      if (x != kW / 2 - 1 && x != kW / 2) {  // JPEG blurs the edge between the halves
        // JPEG is lossy, so each pixel need only be within 12 of the screen colour.
        ASSERT_TRUE(nearColour(kitGetGraphPixel(j, x, y), kitGetGraphPixel(-2, x, y), 12));
      }
    }
  }
  // A graph with alpha keeps it; a part of it saves only that part.
  int32_t a = image(2, 2, {0x80FF0000u, 0x00000000u, 0xFF00FF00u, 0x4000FFFFu});
  fs::path part = dir / "part.png";
  // Columns 1 to 2 of a 2-wide graph save a 1 x 2 image.
  ASSERT_EQ(kitSaveGraphPng(a, 1, 0, 2, 2, part.string()), 0);
  int32_t back = kitLoadGraph(part.string());
  kitGetGraphSize(back, &w, &h);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 2);
  // Saved (0, 1) is source (1, 1), and its 0x40 alpha survives.
  EXPECT_EQ(kitGetGraphPixel(back, 0, 1), 0x4000FFFFu);
  // A directory that does not exist makes the save fail.
  EXPECT_EQ(kitSaveGraphPng(a, 0, 0, 2, 2, (dir / "missing" / "x.png").string()), -1);
  fs::remove_all(dir);
}

}  // namespace
