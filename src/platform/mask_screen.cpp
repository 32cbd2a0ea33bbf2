#include "platform/mask_screen.h"

#include <algorithm>

#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/image_codec.h"
#include "platform/pixels.h"

bool kitMaskScreenOn = false;

namespace {

struct MaskScreen {
  bool exists = false;
  bool enabled = false;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;
};

MaskScreen& screen() {
  static MaskScreen m;
  return m;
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
    uint32_t luma = (((p >> 16) & 255u) * 77 + ((p >> 8) & 255u) * 150 + (p & 255u) * 29 + 128) >> 8;
    mask->bytes[i] = static_cast<uint8_t>((luma * (p >> 24) + 127) / 255);
  }
  return kitNewHandle(KitHandleType::Mask, std::move(mask));
}

}  // namespace

int kitCreateMaskScreen() {
  MaskScreen& m = screen();
  KitPixels& back = kitBackBufferPixels();
  m.width = back.width;
  m.height = back.height;
  m.bytes.assign(static_cast<size_t>(m.width) * m.height, 0);
  m.exists = true;
  m.enabled = true;
  noteActive();
  return 0;
}

int kitDeleteMaskScreen() {
  MaskScreen& m = screen();
  m.exists = false;
  m.bytes.clear();
  m.bytes.shrink_to_fit();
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
  std::fill(m.bytes.begin(), m.bytes.end(), value == 0 ? 0 : 255);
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
  int x1 = std::min<int64_t>(int64_t{x} + img->width, m.width);
  int y1 = std::min<int64_t>(int64_t{y} + img->height, m.height);
  for (int yy = y0; yy < y1; ++yy) {
    uint8_t* d = m.bytes.data() + static_cast<size_t>(yy) * m.width;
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

const uint8_t* kitMaskScreenRow(int y, int& width) {
  MaskScreen& m = screen();
  if (!m.exists || y < 0 || y >= m.height) return nullptr;
  width = m.width;
  return m.bytes.data() + static_cast<size_t>(y) * m.width;
}

int kitGetMaskScreenByte(int x, int y) {
  MaskScreen& m = screen();
  if (!m.exists || x < 0 || y < 0 || x >= m.width || y >= m.height) return -1;
  return m.bytes[static_cast<size_t>(y) * m.width + x];
}

void kitResizeMaskScreen(int width, int height) {
  MaskScreen& m = screen();
  if (!m.exists) return;
  m.width = width;
  m.height = height;
  m.bytes.assign(static_cast<size_t>(width) * height, 0);
}
