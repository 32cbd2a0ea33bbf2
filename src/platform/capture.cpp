#include "platform/capture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/image_codec.h"
#include "platform/pixels.h"
#include "platform/screen_stores.h"

namespace {

struct KitSoftImage : KitObject {
  int width = 0;
  int height = 0;
  // Lent to the graphs made from the image while store->lender names it:
  // a capture kept for remaking its graph would otherwise be a second copy
  // of the screen, fresh memory paid for page by page.
  std::shared_ptr<KitPixels> store;
  ~KitSoftImage() override {
    if (store && store->lender == this) store->lender = nullptr;
  }
};

KitSoftImage* softImageOf(int32_t h) { return kitHandleAs<KitSoftImage>(h, KitHandleType::SoftImage); }

std::unique_ptr<KitSoftImage> newSoftImage(int width, int height) {
  auto s = std::make_unique<KitSoftImage>();
  s->width = width;
  s->height = height;
  s->store = std::make_shared<KitPixels>();
  s->store->width = width;
  s->store->height = height;
  return s;
}

// The image's pixels, about to be written: a graph borrowing them keeps
// them as they were. Counted as a change like any other write, since a
// graph made from the image again takes the same store, and copies learnt
// from the old pixels (the turned draws' row pairs) must not pass for the
// new ones.
KitPixelVector& writablePixels(KitSoftImage& s) {
  if (s.store->lender == &s) kitEndPixelLoan(*s.store);
  kitStoreChanged(*s.store);
  return s.store->data;
}

// Packs a rectangle of a view into rows without padding.
std::vector<uint32_t> packRect(const KitView& v, int x1, int y1, int x2, int y2, bool opaque) {
  std::vector<uint32_t> out(static_cast<size_t>(x2 - x1) * (y2 - y1));
  for (int y = y1; y < y2; ++y) {
    uint32_t* d = out.data() + static_cast<size_t>(y - y1) * (x2 - x1);
    std::memcpy(d, v.row(y) + x1, sizeof(uint32_t) * (x2 - x1));
    if (opaque)
      for (int x = 0; x < x2 - x1; ++x) d[x] |= 0xFF000000u;
  }
  return out;
}

// Copies the rows of [x1, x2) x [y1, y2) of the screen view (clipped to
// it) into the top-left corner of `width` x `height` pixels, clipped to them.
void copyScreenRowsInto(const KitView& src, int x1, int y1, int x2, int y2, uint32_t* px, int width, int height) {
  const int w = std::min(x2 - x1, width), h = std::min(y2 - y1, height);
  for (int y = 0; y < h; ++y)
    std::memcpy(px + static_cast<size_t>(y) * width, src.row(y1 + y) + x1, sizeof(uint32_t) * w);
}

}  // namespace

int kitCopyScreenToGraph(int x1, int y1, int x2, int y2, int32_t graph, int) {
  KitView src, dst;
  if (!kitTargetView(src) || !kitGraphView(graph, dst) || !kitClipRect(src, x1, y1, x2, y2)) return -1;
  int w = std::min(x2 - x1, dst.width), h = std::min(y2 - y1, dst.height);
  // Packed first: the target may be the graph itself.
  std::vector<uint32_t> copy = packRect(src, x1, y1, x1 + w, y1 + h, !dst.alpha);
  for (int y = 0; y < h; ++y) std::memcpy(dst.row(y), copy.data() + static_cast<size_t>(y) * w, sizeof(uint32_t) * w);
  return 0;
}

int32_t kitMakeSoftImage(int width, int height) {
  if (!kitImageSizeAllowed(width, height)) return -1;
  auto s = newSoftImage(width, height);
  s->store->data.assign(static_cast<size_t>(width) * height, 0xFF000000u);
  return kitNewHandle(KitHandleType::SoftImage, std::move(s));
}

int32_t kitMakeSoftImageOfScreen(int width, int height) {
  if (!kitImageSizeAllowed(width, height)) return -1;
  auto s = newSoftImage(width, height);
  // Written once, row by row: a screen-sized image black-filled first
  // would be paid for twice.
  KitPixelVector& px = s->store->data;
  KitView src;
  int x1 = 0, y1 = 0, x2 = width, y2 = height;
  const bool any = kitTargetView(src) && kitClipRect(src, x1, y1, x2, y2);
  // A black store made aside needs only the screen's rows copied in.
  px = kitTakeScreenStore(width, height);
  if (px.size() == static_cast<size_t>(width) * height) {
    if (any) copyScreenRowsInto(src, x1, y1, x2, y2, px.data(), width, height);
    return kitNewHandle(KitHandleType::SoftImage, std::move(s));
  }
  px.clear();
  px.reserve(static_cast<size_t>(width) * height);
  if (any) {
    const int w = std::min(x2 - x1, width), h = std::min(y2 - y1, height);
    for (int y = 0; y < h; ++y) {
      const uint32_t* row = src.row(y1 + y) + x1;
      px.insert(px.end(), row, row + w);
      px.insert(px.end(), static_cast<size_t>(width - w), 0xFF000000u);
    }
  }
  px.resize(static_cast<size_t>(width) * height, 0xFF000000u);
  return kitNewHandle(KitHandleType::SoftImage, std::move(s));
}

int kitCopyScreenToSoftImage(int x1, int y1, int x2, int y2, int32_t softImage) {
  KitSoftImage* s = softImageOf(softImage);
  KitView src;
  if (!s || !kitTargetView(src) || !kitClipRect(src, x1, y1, x2, y2)) return -1;
  copyScreenRowsInto(src, x1, y1, x2, y2, writablePixels(*s).data(), s->width, s->height);
  return 0;
}

void kitEndPixelLoan(KitPixels& pixels) {
  auto* s = static_cast<KitSoftImage*>(pixels.lender);
  pixels.lender = nullptr;
  if (s->store.use_count() == 1) return;  // no graph holds them any more
  auto own = std::make_shared<KitPixels>();
  own->width = pixels.width;
  own->height = pixels.height;
  own->data = pixels.data;
  own->opaque = pixels.opaque;
  s->store = std::move(own);
}

bool kitSoftImageSharesPixels(int32_t softImage) {
  KitSoftImage* s = softImageOf(softImage);
  return s && s->store->lender == s && s->store.use_count() > 1;
}

int32_t kitCreateGraphFromSoftImage(int32_t softImage) {
  KitSoftImage* s = softImageOf(softImage);
  if (!s) return -1;
  KitPixels& p = *s->store;
  // Lent only to one graph (and the views cut from it) at a time, and only
  // when the graph's dropping of alpha leaves every pixel as it is.
  if (s->store.use_count() == 1) {
    if (p.opaque < 0) kitLearnOpaque(p);
    if (p.opaque == 1) {
      const int32_t graph = kitCreateGraphOfStore(s->store, false);
      if (graph != -1) p.lender = s;
      return graph;
    }
  }
  return kitCreateGraphFromPixels(p.data.data(), s->width, s->height, false);
}

int kitDeleteSoftImage(int32_t softImage) {
  if (!softImageOf(softImage)) return -1;
  return kitReleaseHandle(softImage);
}

int kitDeleteAllSoftImages() {
  kitReleaseAllHandles(KitHandleType::SoftImage);
  return 0;
}

uint32_t kitGetSoftImagePixel(int32_t softImage, int x, int y) {
  KitSoftImage* s = softImageOf(softImage);
  if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return 0;
  return s->store->data[static_cast<size_t>(y) * s->width + x];
}

int kitSaveGraphPng(int32_t graph, int x1, int y1, int x2, int y2, const std::string& path, int level) {
  KitView v;
  if (!kitGraphView(graph, v) || !kitClipRect(v, x1, y1, x2, y2)) return -1;
  std::vector<uint32_t> px = packRect(v, x1, y1, x2, y2, false);
  std::vector<uint8_t> file;
  if (!kitEncodePng(px.data(), x2 - x1, y2 - y1, x2 - x1, v.alpha, level, file)) return -1;
  return kitWriteWholeFile(path, file) ? 0 : -1;
}

int kitSaveScreenJpeg(int x1, int y1, int x2, int y2, const std::string& path, int quality, int sample2x1) {
  KitView v;
  if (!kitTargetView(v) || !kitClipRect(v, x1, y1, x2, y2)) return -1;
  std::vector<uint8_t> file;
  if (!kitEncodeJpeg(v.row(y1) + x1, x2 - x1, y2 - y1, v.pitch, quality, sample2x1 != 0, file)) return -1;
  return kitWriteWholeFile(path, file) ? 0 : -1;
}
