// Image files whose headers claim more than their data can fill: a few
// hundred bytes that ask for 8192 x 8192 pixels are refused before the
// pixels are allocated, and a JPEG whose scans stop early is damage even
// when an end marker follows. Honest files packed as tightly as their
// coders allow still load.

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

#include "graphics_fixture.h"
#include "memory_growth.h"
#include "platform/image_codec.h"

namespace {

namespace fs = std::filesystem;

void be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void le16Unsigned(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void le32Unsigned(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void pngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  be32(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  be32(out, static_cast<uint32_t>(::crc32(0, out.data() + typeAt, static_cast<uInt>(data.size() + 4))));
}

// A PNG of the given size, RGBA, whose image data is the deflated form of
// `raw` (valid chunks and checksums throughout).
std::vector<uint8_t> pngFile(uint32_t width, uint32_t height, const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  be32(header, width);
  be32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  pngChunk(out, "IHDR", header);
  uLongf size = ::compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> deflated(size);
  ::compress2(deflated.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
  deflated.resize(size);
  pngChunk(out, "IDAT", deflated);
  pngChunk(out, "IEND", {});
  return out;
}

// A little-endian TIFF of one 8-bit grey strip holding `stored` bytes.
std::vector<uint8_t> tiffFile(uint32_t width, uint32_t height, uint16_t compression, uint16_t bits,
                              const std::vector<uint8_t>& stored) {
  struct Field {
    uint16_t tag, type;
    uint32_t value;
  };
  constexpr uint16_t kShort = 3, kLong = 4;
  const std::vector<Field> fields = {
      {256, kLong, width},          {257, kLong, height},        {258, kShort, bits},
      {259, kShort, compression},   {262, kShort, 1},            {273, kLong, 0},  // strip offset, set below
      {277, kShort, 1},             {278, kLong, height},        {279, kLong, static_cast<uint32_t>(stored.size())},
  };
  const uint32_t dataAt = 8 + 2 + 12 * static_cast<uint32_t>(fields.size()) + 4;
  std::vector<uint8_t> out = {'I', 'I', 42, 0};
  le32Unsigned(out, 8);
  le16Unsigned(out, static_cast<uint16_t>(fields.size()));
  for (const Field& f : fields) {
    le16Unsigned(out, f.tag);
    le16Unsigned(out, f.type);
    le32Unsigned(out, 1);
    const uint32_t value = f.tag == 273 ? dataAt : f.value;
    if (f.type == kShort) {
      le16Unsigned(out, static_cast<uint16_t>(value));
      le16Unsigned(out, 0);
    } else {
      le32Unsigned(out, value);
    }
  }
  le32Unsigned(out, 0);  // no further directory
  out.insert(out.end(), stored.begin(), stored.end());
  return out;
}

// A JPEG of noise (so its scans are long), baseline or progressive.
std::vector<uint8_t> jpegFile(int width, int height, bool progressive) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
  uint32_t noise = 12345;
  while (cinfo.next_scanline < cinfo.image_height) {
    for (JSAMPLE& sample : row) {
      noise = noise * 1103515245u + 12345u;
      sample = static_cast<JSAMPLE>(noise >> 24);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// The same file with its frame header claiming another size.
std::vector<uint8_t> withJpegSize(std::vector<uint8_t> file, uint16_t width, uint16_t height) {
  for (size_t i = 2; i + 9 < file.size(); ++i) {
    if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
      file[i + 5] = static_cast<uint8_t>(height >> 8);
      file[i + 6] = static_cast<uint8_t>(height);
      file[i + 7] = static_cast<uint8_t>(width >> 8);
      file[i + 8] = static_cast<uint8_t>(width);
      return file;
    }
  }
  ADD_FAILURE() << "no frame header";
  return file;
}

// The file cut in the middle of its scans, then closed by an end marker.
std::vector<uint8_t> cutWithEndMarker(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(file.size() / 2));
  if (cut.back() == 0xFF) cut.pop_back();  // not a marker's first byte
  cut.insert(cut.end(), {0xFF, 0xD9});
  return cut;
}

TEST_F(GraphicsTest, SizesTheirDataCannotFillAreRefusedBeforeAllocating) {
  const std::vector<uint8_t> tiny(16, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  const std::vector<Case> cases = {
      {"PNG 8192 x 8192", pngFile(8192, 8192, tiny)},
      {"TIFF 8192 x 8192 stored", tiffFile(8192, 8192, COMPRESSION_NONE, 8, tiny)},
      {"TIFF 8192 x 8192 PackBits", tiffFile(8192, 8192, COMPRESSION_PACKBITS, 8, tiny)},
      {"TIFF 8192 x 8192 LZW", tiffFile(8192, 8192, COMPRESSION_LZW, 8, tiny)},
      {"TIFF 8192 x 8192 deflated", tiffFile(8192, 8192, COMPRESSION_ADOBE_DEFLATE, 8, tiny)},
      {"TIFF 8192 x 8192 fax", tiffFile(8192, 8192, COMPRESSION_CCITTFAX4, 1, tiny)},
      {"JPEG 8192 x 8192", withJpegSize(jpegFile(16, 16, false), 8192, 8192)},
      {"progressive JPEG 8192 x 8192", withJpegSize(jpegFile(16, 16, true), 8192, 8192)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_LT(c.file.size(), 2000u);
    EXPECT_EQ(kitCreateGraphFromMemory(c.file.data(), c.file.size()), -1);
    KitImage image;
    EXPECT_LT(peakMemoryGrowth([&] { kitDecodeImage(c.file.data(), c.file.size(), image); }), kRefusalMemoryLimit);
  }
  EXPECT_EQ(kitGetGraphCount(), 0);
}

TEST_F(GraphicsTest, JpegScansCutShortAreDamageEvenBeforeAnEndMarker) {
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const std::vector<uint8_t> whole = jpegFile(64, 64, progressive);
    ASSERT_GT(kitCreateGraphFromMemory(whole.data(), whole.size()), 0);
    const std::vector<uint8_t> cut = cutWithEndMarker(whole);
    EXPECT_EQ(kitCreateGraphFromMemory(cut.data(), cut.size()), -1);
  }
}

TEST_F(GraphicsTest, TightlyPackedHonestImagesStillLoad) {
  // A blank 1024 x 1024 PNG deflates close to deflate's own limit.
  const std::vector<uint8_t> blankRows(1024 * (1 + 1024 * 4), 0);
  const std::vector<uint8_t> png = pngFile(1024, 1024, blankRows);
  EXPECT_LT(png.size(), 8000u);
  EXPECT_GT(kitCreateGraphFromMemory(png.data(), png.size()), 0);

  // Blank TIFFs in each coding, written by the library itself.
  const fs::path dir = fs::temp_directory_path() / ("kova_claims_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_PACKBITS, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE}) {
    SCOPED_TRACE(compression);
    const fs::path file = dir / ("blank" + std::to_string(compression) + ".tif");
    TIFF* t = TIFFOpen(file.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 256);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 256);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 256);
    const std::vector<uint8_t> row(256, 0);
    for (uint32_t y = 0; y < 256; ++y) TIFFWriteScanline(t, const_cast<uint8_t*>(row.data()), y, 0);
    TIFFClose(t);
    EXPECT_GT(kitLoadGraph(file.string()), 0);
  }
  fs::remove_all(dir);

  // A flat JPEG spends only a few bits on each block.
  std::vector<uint32_t> flat(512 * 512, 0xFF808080u);
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(kitEncodeJpeg(flat.data(), 512, 512, 512, 90, false, jpeg));
  EXPECT_GT(kitCreateGraphFromMemory(jpeg.data(), jpeg.size()), 0);
}

}  // namespace
