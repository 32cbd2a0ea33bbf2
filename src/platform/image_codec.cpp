#include "platform/image_codec.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <tiffio.h>

#include "platform/file_paths.h"
#include "platform/files.h"
#include "platform/pixels.h"
#include "platform/png_rows.h"
#include "platform/shared_library.h"

namespace {

// ---- PNG -----------------------------------------------------------------

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Deflate gives at most 1032 bytes per compressed byte (a 258-byte copy in
// two bits), plus a little at each end.
constexpr uint64_t kDeflateMaxRatio = 1032;
constexpr uint64_t kDeflateSlack = 1032;

// False when the image data of the file cannot inflate to the rows its
// header asks for, whatever they hold: a few bytes that claim a huge image
// are refused before its pixels are allocated. Interlaced images need more
// raw bytes than this, so the bound never refuses an honest file.
bool pngDataCanFill(const uint8_t* bytes, size_t size) {
  constexpr size_t kSignatureBytes = 8;
  constexpr size_t kIhdrData = kSignatureBytes + 8;  // IHDR comes first
  if (size < kIhdrData + 13) return false;
  const uint64_t width = be32(bytes + kIhdrData);
  const uint64_t height = be32(bytes + kIhdrData + 4);
  const uint64_t depth = bytes[kIhdrData + 8];
  const uint8_t colourType = bytes[kIhdrData + 9];
  const uint64_t channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  const uint64_t rowBytes = 1 + (width * channels * depth + 7) / 8;  // the filter byte first

  uint64_t compressed = 0;
  for (size_t at = kSignatureBytes; at + 12 <= size;) {
    const uint64_t length = be32(bytes + at);
    if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0) compressed += std::min<uint64_t>(length, size - at - 12);
    if (std::memcmp(bytes + at + 4, "IEND", 4) == 0 || length > size - at - 12) break;
    at += 12 + static_cast<size_t>(length);
  }
  return height * rowBytes <= compressed * kDeflateMaxRatio + kDeflateSlack;
}

bool decodePng(const uint8_t* bytes, size_t size, KitImage& out) {
  if (!pngDataCanFill(bytes, size)) return false;
  // Row by row is many times faster and holds no second copy of the image;
  // libpng's simplified reader stays for the files that need colour work.
  switch (kitDecodePngRows(bytes, size, out)) {
    case PngRowsResult::Decoded: return true;
    case PngRowsResult::Failed: return false;
    case PngRowsResult::Declined: break;
  }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes, size)) return false;
  if (!kitImageSizeAllowed(img.width, img.height) || !pngDataCanFill(bytes, size)) {
    png_image_free(&img);
    return false;
  }
  out.hasAlpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  img.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  kitSizeImage(out, static_cast<int>(img.width), static_cast<int>(img.height), 0);
  if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
  return true;
}

// ---- JPEG ----------------------------------------------------------------

struct JpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  bool truncated;
};

void jpegFail(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }
void jpegMessage(j_common_ptr c, int level) {
  // Data that ends early decodes as grey, whether the file simply stops or
  // an end marker comes before the scans are complete; refuse it instead.
  const int code = c->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
    reinterpret_cast<JpegError*>(c->err)->truncated = true;
}
void jpegQuiet(j_common_ptr) {}

// Huffman coding spends at least one bit on every 8 x 8 block of every
// component, so a file too small for that cannot hold the image its header
// claims: a few hundred bytes that ask for 8192 x 8192 are refused before
// the decoder sizes its buffers for them. (An arithmetic-coded file could
// in principle do better; no game ships one, and they are held to the
// same bound.)
bool jpegDataCanFill(const jpeg_decompress_struct& cinfo, size_t size) {
  uint64_t blocks = 0;
  for (int i = 0; i < cinfo.num_components; ++i)
    blocks += uint64_t{cinfo.comp_info[i].width_in_blocks} * cinfo.comp_info[i].height_in_blocks;
  return blocks <= uint64_t{size} * 8;
}

// No C++ object with a destructor may live in this frame across setjmp.
bool decodeJpeg(const uint8_t* bytes, size_t size, KitImage& out) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = jpegFail;
  err.pub.emit_message = jpegMessage;
  err.pub.output_message = jpegQuiet;
  err.truncated = false;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (!kitImageSizeAllowed(cinfo.image_width, cinfo.image_height) || !jpegDataCanFill(cinfo, size)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const int w = static_cast<int>(cinfo.output_width);
  const int h = static_cast<int>(cinfo.output_height);
  out.hasAlpha = false;
  kitSizeImage(out, w, h, 0xFF000000u);
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                              static_cast<JDIMENSION>(w) * 3, 1);
  while (cinfo.output_scanline < cinfo.output_height && !err.truncated) {
    int y = static_cast<int>(cinfo.output_scanline);
    jpeg_read_scanlines(&cinfo, row, 1);
    uint32_t* d = out.pixels.data() + static_cast<size_t>(y) * w;
    const JSAMPLE* s = row[0];
    for (int x = 0; x < w; ++x, s += 3) d[x] = 0xFF000000u | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
  }
  bool ok = !err.truncated;
  if (ok) jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return ok && !err.truncated;
}

// ---- TIFF ----------------------------------------------------------------

// The TIFF library and the codecs it brings (WebP, JBIG, LERC, ...) are
// opened at the first TIFF image: few games have one.
#define KOVA_TIFF_FUNCTIONS(TIFF_FUNCTION)                                                          \
  TIFF_FUNCTION(TIFFClientOpen) TIFF_FUNCTION(TIFFClose) TIFF_FUNCTION(TIFFGetField)                \
  TIFF_FUNCTION(TIFFGetFieldDefaulted) TIFF_FUNCTION(TIFFIsTiled) TIFF_FUNCTION(TIFFNumberOfStrips) \
  TIFF_FUNCTION(TIFFNumberOfTiles) TIFF_FUNCTION(TIFFReadRGBAImageOriented)                         \
  TIFF_FUNCTION(TIFFSetErrorHandler) TIFF_FUNCTION(TIFFSetWarningHandler)

struct TiffFunctions {
#define KOVA_TIFF_POINTER(name) decltype(&::name) name = nullptr;
  KOVA_TIFF_FUNCTIONS(KOVA_TIFF_POINTER)
#undef KOVA_TIFF_POINTER
};

const LoadedLibrary<TiffFunctions>& loadTiffLibrary() {
  static const LoadedLibrary<TiffFunctions> library =
      kitLoadLibrary<TiffFunctions>(KOVA_TIFF_SONAME, [](void* handle, TiffFunctions& functions, std::string& why) {
        bool all = true;
        KOVA_TIFF_FUNCTIONS(KIT_BIND_FUNCTION)
        // The library would write its complaints on standard error.
        if (all) {
          functions.TIFFSetErrorHandler(nullptr);
          functions.TIFFSetWarningHandler(nullptr);
        }
        return all;
      });
  return library;
}

// Only reached after decodeTiff found the library loaded.
const TiffFunctions& tiffLibrary() { return loadTiffLibrary().functions; }

struct TiffMemory {
  const uint8_t* bytes;
  toff_t size;
  toff_t pos;
};

tsize_t tiffRead(thandle_t h, tdata_t buf, tsize_t n) {
  auto* m = static_cast<TiffMemory*>(h);
  if (n <= 0 || m->pos >= m->size) return 0;
  toff_t left = m->size - m->pos;
  toff_t take = static_cast<toff_t>(n) < left ? static_cast<toff_t>(n) : left;
  std::memcpy(buf, m->bytes + m->pos, take);
  m->pos += take;
  return static_cast<tsize_t>(take);
}
tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<TiffMemory*>(h);
  toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0;
  toff_t target = base + off;
  if (target > m->size) return static_cast<toff_t>(-1);
  m->pos = target;
  return target;
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->size; }
int tiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiffUnmap(thandle_t, tdata_t, toff_t) {}

uint64_t timesCapped(uint64_t a, uint64_t b) {
  uint64_t product;
  return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

// The most raw bytes the stored bytes of a TIFF can decode to, by its
// compression: what a few bytes that claim a huge image can really give.
uint64_t tiffMostRawBytes(uint16_t compression, uint64_t stored, uint64_t rowBytes) {
  switch (compression) {
    case COMPRESSION_NONE:
      return stored;
    case COMPRESSION_PACKBITS:
      return stored * 64;  // a 2-byte run of 128
    case COMPRESSION_LZW: {
      // Each code of at least 9 bits adds one string at most one byte
      // longer than any before it, and none passes 4096 bytes.
      const uint64_t codes = stored * 8 / 9 + 1;
      return codes * std::min<uint64_t>(codes + 1, 4096);
    }
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PIXARLOG:
      return stored * kDeflateMaxRatio + kDeflateSlack;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
      return stored * 8 * 64 * 3;  // one bit per 8 x 8 block, as for JPEG files
    default:
      // Fax and the rarer codings: a row costs at least one bit.
      return timesCapped(stored * 8, rowBytes);
  }
}

// False when the strips or tiles of the file cannot hold the image its
// header claims, so a few hundred bytes cannot make us allocate for
// 8192 x 8192 pixels.
bool tiffDataCanFill(TIFF* tif, uint32_t width, uint32_t height, uint64_t fileSize) {
  uint16_t compression = COMPRESSION_NONE, bitsPerSample = 1, samplesPerPixel = 1;
  tiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  tiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
  tiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
  const bool tiled = tiffLibrary().TIFFIsTiled(tif) != 0;
  const uint32_t pieces = tiled ? tiffLibrary().TIFFNumberOfTiles(tif) : tiffLibrary().TIFFNumberOfStrips(tif);
  uint64_t* counts = nullptr;
  if (!tiffLibrary().TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) || !counts) return false;
  uint64_t stored = 0;
  for (uint32_t i = 0; i < pieces && stored < fileSize; ++i) stored += std::min(counts[i], fileSize);
  stored = std::min(stored, fileSize);  // bytes past the end of the file hold nothing
  const uint64_t rowBits = timesCapped(uint64_t{width} * bitsPerSample, samplesPerPixel);
  const uint64_t rowBytes = rowBits / 8 + (rowBits % 8 != 0 ? 1 : 0);
  return timesCapped(height, rowBytes) <= tiffMostRawBytes(compression, stored, rowBytes);
}

bool decodeTiff(const uint8_t* bytes, size_t size, KitImage& out) {
  // Silenced as it is loaded: its messages would go to standard error.
  if (!loadTiffLibrary().ready) return false;
  TiffMemory mem{bytes, static_cast<toff_t>(size), 0};
  TIFF* tif = tiffLibrary().TIFFClientOpen("memory", "rm", &mem, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                             tiffMap, tiffUnmap);
  if (!tif) return false;
  uint32_t w = 0, h = 0;
  uint16_t extra = 0;
  uint16_t* extraTypes = nullptr;
  tiffLibrary().TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  tiffLibrary().TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  bool ok = kitImageSizeAllowed(w, h) && tiffDataCanFill(tif, w, h, size);
  if (ok) {
    out.hasAlpha = tiffLibrary().TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes) && extra > 0;
    kitSizeImage(out, static_cast<int>(w), static_cast<int>(h), 0);
    ok = tiffLibrary().TIFFReadRGBAImageOriented(tif, w, h, out.pixels.data(), ORIENTATION_TOPLEFT, 1) != 0;
    const uint32_t opaque = out.hasAlpha ? 0u : 0xFF000000u;
    for (uint32_t& p : out.pixels)  // ABGR words to ARGB
      p = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu) | opaque;
  }
  tiffLibrary().TIFFClose(tif);
  return ok;
}

// ---- BMP -----------------------------------------------------------------

uint32_t imageLe16(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8); }
uint32_t imageLe32(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

struct FieldMask {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  void set(uint32_t m) {
    mask = m;
    shift = 0;
    max = 0;
    if (!m) return;
    while (!((m >> shift) & 1u)) ++shift;
    max = m >> shift;
  }
  uint32_t get(uint32_t v, uint32_t missing) const {
    if (!max) return missing;
    return (((v & mask) >> shift) * 255u + max / 2) / max;
  }
};

bool decodeBmp(const uint8_t* b, size_t size, KitImage& out) {
  if (size < 26) return false;
  uint32_t pixelOffset = imageLe32(b + 10);
  uint32_t header = imageLe32(b + 14);
  int64_t w, h;
  uint32_t bpp, compression = 0, colours = 0;
  bool core = header == 12;
  if (core) {
    w = imageLe16(b + 18);
    h = static_cast<int16_t>(imageLe16(b + 20));
    bpp = imageLe16(b + 24);
  } else {
    if (header < 40 || size < 14 + static_cast<size_t>(40)) return false;
    w = static_cast<int32_t>(imageLe32(b + 18));
    h = static_cast<int32_t>(imageLe32(b + 22));
    bpp = imageLe16(b + 28);
    compression = imageLe32(b + 30);
    colours = imageLe32(b + 46);
  }
  bool topDown = h < 0;
  if (topDown) h = -h;
  if (!kitImageSizeAllowed(w, h)) return false;
  if (compression != 0 && compression != 3 && compression != 6) return false;  // no RLE, no embedded JPEG/PNG
  FieldMask red, green, blue, alpha;
  if (bpp == 16) {
    red.set(0x7C00);
    green.set(0x03E0);
    blue.set(0x001F);
  } else if (bpp == 32) {
    red.set(0xFF0000);
    green.set(0xFF00);
    blue.set(0xFF);
  }
  if (compression == 3 || compression == 6) {
    if (bpp != 16 && bpp != 32) return false;
    size_t at = 14 + 40;
    size_t need = at + (compression == 6 || header >= 56 ? 16 : 12);
    if (size < need) return false;
    red.set(imageLe32(b + at));
    green.set(imageLe32(b + at + 4));
    blue.set(imageLe32(b + at + 8));
    if (compression == 6 || header >= 56) alpha.set(imageLe32(b + at + 12));
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  uint32_t palette[256];
  for (uint32_t& p : palette) p = 0xFF000000u;
  if (bpp <= 8) {
    uint32_t count = colours ? colours : (1u << bpp);
    if (count > 256) count = 256;
    size_t entry = core ? 3 : 4;
    size_t at = 14 + static_cast<size_t>(header);
    if (header > size || at + entry * count > size) return false;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = b + at + entry * i;
      palette[i] = 0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
    }
  }
  const uint64_t stride = ((static_cast<uint64_t>(w) * bpp + 31) / 32) * 4;
  if (pixelOffset > size || stride * static_cast<uint64_t>(h) > size - pixelOffset) return false;
  out.hasAlpha = alpha.max != 0;
  kitSizeImage(out, static_cast<int>(w), static_cast<int>(h), 0xFF000000u);
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* row = b + pixelOffset + stride * static_cast<uint64_t>(topDown ? y : h - 1 - y);
    uint32_t* d = out.pixels.data() + static_cast<size_t>(y) * w;
    for (int64_t x = 0; x < w; ++x) {
      switch (bpp) {
        case 1: d[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: d[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
        case 8: d[x] = palette[row[x]]; break;
        case 24: {
          const uint8_t* p = row + x * 3;
          d[x] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
          break;
        }
        default: {
          uint32_t v = bpp == 16 ? imageLe16(row + x * 2) : imageLe32(row + x * 4);
          d[x] = (alpha.get(v, 255) << 24) | (red.get(v, 0) << 16) | (green.get(v, 0) << 8) | blue.get(v, 0);
        }
      }
    }
  }
  return true;
}

}  // namespace

void kitSizeImage(KitImage& image, int width, int height, uint32_t fill) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  image.width = width;
  image.height = height;
  image.pixels.clear();
  image.pixels.resize(count, fill);
}

bool kitDecodeImage(const uint8_t* bytes, size_t size, KitImage& out) {
  out = KitImage{};
  if (!bytes || size < 8) return false;
  bool ok = false;
  if (std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0) {
    ok = decodePng(bytes, size, out);
  } else if (bytes[0] == 0xFF && bytes[1] == 0xD8) {
    ok = decodeJpeg(bytes, size, out);
  } else if (bytes[0] == 'B' && bytes[1] == 'M') {
    ok = decodeBmp(bytes, size, out);
  } else if ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42) || (bytes[0] == 'M' && bytes[1] == 'M' && bytes[3] == 42)) {
    ok = decodeTiff(bytes, size, out);
  }
  if (!ok) out = KitImage{};
  return ok;
}

bool kitEncodePng(const uint32_t* pixels, int width, int height, int pitch, bool withAlpha, int,
                  std::vector<uint8_t>& out) {
  if (!pixels || width <= 0 || height <= 0) return false;
  // The simplified writer always uses zlib's default level (6).
  const int channels = withAlpha ? 4 : 3;
  std::vector<uint8_t> packed(static_cast<size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y) {
    const uint32_t* s = pixels + static_cast<int64_t>(y) * pitch;
    uint8_t* d = packed.data() + static_cast<size_t>(y) * width * channels;
    for (int x = 0; x < width; ++x, d += channels) {
      d[0] = static_cast<uint8_t>(s[x]);
      d[1] = static_cast<uint8_t>(s[x] >> 8);
      d[2] = static_cast<uint8_t>(s[x] >> 16);
      if (withAlpha) d[3] = static_cast<uint8_t>(s[x] >> 24);
    }
  }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(width);
  img.height = static_cast<png_uint_32>(height);
  img.format = withAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, packed.data(), 0, nullptr)) return false;
  out.resize(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, packed.data(), 0, nullptr)) return false;
  out.resize(size);
  return true;
}

namespace {
bool encodeJpegRaw(const uint32_t* pixels, int width, int height, int pitch, int quality, bool subsample,
                   unsigned char** buffer, unsigned long* size) {
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = jpegFail;
  err.pub.output_message = jpegQuiet;
  JSAMPROW row[1];
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  cinfo.comp_info[0].h_samp_factor = subsample ? 2 : 1;
  cinfo.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&cinfo, TRUE);
  row[0] = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                      static_cast<JDIMENSION>(width) * 3, 1)[0];
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* s = pixels + static_cast<int64_t>(cinfo.next_scanline) * pitch;
    for (int x = 0; x < width; ++x) {
      row[0][x * 3] = static_cast<JSAMPLE>(s[x] >> 16);
      row[0][x * 3 + 1] = static_cast<JSAMPLE>(s[x] >> 8);
      row[0][x * 3 + 2] = static_cast<JSAMPLE>(s[x]);
    }
    jpeg_write_scanlines(&cinfo, row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}
}  // namespace

bool kitEncodeJpeg(const uint32_t* pixels, int width, int height, int pitch, int quality, bool subsample,
                   std::vector<uint8_t>& out) {
  if (!pixels || width <= 0 || height <= 0) return false;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool ok = encodeJpegRaw(pixels, width, height, pitch, quality, subsample, &buffer, &size);
  if (ok && buffer) out.assign(buffer, buffer + size);
  std::free(buffer);
  return ok && buffer;
}

bool kitWriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (kitWriteFileNoFollow(path, bytes, false)) return true;
  // A half-written file goes; a link that refused the write stays as it is.
  struct stat info;
  const std::string resolved = kitResolvePath(path);
  if (::lstat(resolved.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(resolved.c_str());
  kitNoteFileChange();
  return false;
}
