/*
 * Holds the one mask screen as a byte array of zeroed pages, sized to the back buffer when created
 * and cleared to 0 on resize. kitMaskScreenOn mirrors whether it exists and is enabled, and each
 * change of it is reported as a draw state change. Mask images are made from decoded images, one
 * byte per pixel, and kitDrawMask merges them into the buffer by minimum or maximum. The
 * compositor reads the buffer a row at a time.
 */
#include "platform/mask_screen.h"

#include <algorithm>

#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/image_codec.h"
#include "platform/large_memory.h"
#include "platform/pixels.h"

// Written only by noteActive, so it always equals exists && enabled after any of this file's
// calls.
bool kitMaskScreenOn = false;

namespace {

// The bytes come zeroed from the system and stay untouched until a mask
// is drawn or the screen filled: the player makes the mask screen at
// start-up, and most games never use it.
struct MaskScreen {
  bool exists = false;
  bool enabled = false;
  int width = 0;
  int height = 0;
  KitZeroedArray<uint8_t> bytes;
  bool written = false;  // a byte may be other than 0
};

MaskScreen& screen() {
  static MaskScreen m;
  return m;
}

void dropBytes(MaskScreen& m) {
  m.bytes = {};
  m.written = false;
}

// Every byte 0, at width x height.
void clearBytes(MaskScreen& m, int width, int height) {
  m.width = width;
  m.height = height;
  const size_t size = static_cast<size_t>(width) * height;
  // The same size keeps its pages, and they are filled only if a byte may be nonzero, so a buffer
  // never drawn into stays unfaulted.
  if (m.bytes && m.bytes.size() == size) {
    if (m.written) std::fill(m.bytes.get(), m.bytes.get() + size, uint8_t{0});
    m.written = false;
    return;
  }
  dropBytes(m);
  m.bytes = KitZeroedArray<uint8_t>(size);
}

// Draws pick their kernels with the mask in mind, so switching it on or
// off is a change of the draw state.
void noteActive() {
  const bool on = screen().exists && screen().enabled;
  if (on == kitMaskScreenOn) return;
  kitMaskScreenOn = on;
  kitNoteDrawStateChange();
}

int32_t maskFromImage(const KitImage& image) {
  auto mask = std::make_unique<KitMaskImage>();
  mask->width = image.width;
  mask->height = image.height;
  mask->bytes.resize(image.pixels.size());
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    uint32_t p = image.pixels[i];
    // The weights sum to 256, so white gives (255 * 256 + 128) >> 8 = 255. The result is then
    // scaled by alpha, so a fully transparent pixel becomes 0 and lets drawing through.
    uint32_t luma = (((p >> 16) & 255u) * 77 + ((p >> 8) & 255u) * 150 + (p & 255u) * 29 + 128) >> 8;
    mask->bytes[i] = static_cast<uint8_t>((luma * (p >> 24) + 127) / 255);
  }
  return kitNewHandle(KitHandleType::Mask, std::move(mask));
}

}  // namespace

int kitCreateMaskScreen() {
  MaskScreen& m = screen();
  KitPixels& back = kitBackBufferPixels();
  clearBytes(m, back.width, back.height);
  m.exists = true;
  m.enabled = true;
  noteActive();
  return 0;
}

int kitDeleteMaskScreen() {
  MaskScreen& m = screen();
  m.exists = false;
  dropBytes(m);
  m.width = m.height = 0;
  noteActive();
  return 0;
}

int kitEnableMaskScreen(int enabled) {
  screen().enabled = enabled != 0;
  noteActive();
  return 0;
}

int kitFillMaskScreen(int value) {
  MaskScreen& m = screen();
  if (!m.exists) return -1;
  if (value == 0 && !m.written) return 0;  // clear already, and maybe never touched
  std::fill(m.bytes.get(), m.bytes.get() + m.bytes.size(), value == 0 ? uint8_t{0} : uint8_t{255});
  // Filling with 255 marks the buffer written, so the next clear or fill of 0 really writes.
  m.written = value != 0;
  return 0;
}

int32_t kitCreateMaskFromMemory(const void* bytes, size_t size) {
  KitImage image;
  if (!kitDecodeImage(static_cast<const uint8_t*>(bytes), size, image)) return -1;
  return maskFromImage(image);
}

int32_t kitLoadMask(const std::string& path) {
  std::vector<uint8_t> file;
  if (!kitReadGraphicsFile(path, file)) return -1;
  return kitCreateMaskFromMemory(file.data(), file.size());
}

int kitGetMaskSize(int* width, int* height, int32_t mask) {
  auto* m = kitHandleAs<KitMaskImage>(mask, KitHandleType::Mask);
  if (!m) return -1;
  if (width) *width = m->width;
  if (height) *height = m->height;
  return 0;
}

int kitDrawMask(int x, int y, int32_t mask, int mode) {
  MaskScreen& m = screen();
  auto* img = kitHandleAs<KitMaskImage>(mask, KitHandleType::Mask);
  if (!m.exists || !img || (mode != 0 && mode != 1)) return -1;
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // The sum is taken in 64 bits so a large x plus width cannot overflow; after the min, the value
  // fits in int.
  int x1 = std::min<int64_t>(int64_t{x} + img->width, m.width);
  int y1 = std::min<int64_t>(int64_t{y} + img->height, m.height);
  // Marked only for a non-empty clipped rectangle, so a mask drawn wholly off screen leaves the
  // buffer untouched.
  if (x0 < x1 && y0 < y1) m.written = true;
  for (int yy = y0; yy < y1; ++yy) {
    uint8_t* d = m.bytes.get() + static_cast<size_t>(yy) * m.width;
    // Since y0 >= y and x0 >= x, image offsets are never negative: with x = -3, screen column 0
    // reads image column 3.
    const uint8_t* s = img->bytes.data() + static_cast<size_t>(yy - y) * img->width;
    if (mode == 0) {
      for (int xx = x0; xx < x1; ++xx) d[xx] = std::min(d[xx], s[xx - x]);
    } else {
      for (int xx = x0; xx < x1; ++xx) d[xx] = std::max(d[xx], s[xx - x]);
    }
  }
  return 0;
}

int kitDeleteAllMasks() { return kitReleaseAllHandles(KitHandleType::Mask) >= 0 ? 0 : -1; }

// Null without a buffer or for a row outside it; width is set only when a row is returned.
const uint8_t* kitMaskScreenRow(int y, int& width) {
  MaskScreen& m = screen();
  if (!m.exists || y < 0 || y >= m.height) return nullptr;
  width = m.width;
  return m.bytes.get() + static_cast<size_t>(y) * m.width;
}

int kitGetMaskScreenByte(int x, int y) {
  MaskScreen& m = screen();
  if (!m.exists || x < 0 || y < 0 || x >= m.width || y >= m.height) return -1;
  return m.bytes[static_cast<size_t>(y) * m.width + x];
}

void kitResizeMaskScreen(int width, int height) {
  MaskScreen& m = screen();
  if (!m.exists) return;
  // A new size clears every byte to 0; the old contents are not carried over.
  clearBytes(m, width, height);
}
