/*
 * Creates, refills, views and releases graphs, which are pixel stores held under handles. Files
 * come through the replaceable reader, Ogg data goes to the movie loader, and other bytes are
 * decoded into a KitImage, with an optional alpha file and a vertical flip, unless the kept-image
 * cache already holds pixels for the same source. newGraph is the one path that wraps a store in a
 * KitGraph and a handle; refills change the shared store in place, and derived graphs are offsets
 * into it. Blank graphs get stores whose deleter parks large buffers for the next blank graph of
 * the same pixel count.
 */
#include "platform/graph.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <fstream>
#include <iterator>

#include "platform/draw_batch.h"
#include "platform/draw_state.h"
#include "platform/image_codec.h"
#include "platform/kept_images.h"
#include "platform/movie.h"
#include "platform/pixels.h"

namespace {

KitFileReader& reader() {
  static KitFileReader r;
  return r;
}

bool readPlainFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  // A failed size query (tellg gives -1) and files over 2^31 bytes are refused.
  if (size < 0 || size > (int64_t{1} << 31)) return false;
  in.seekg(0);
  out.resize(static_cast<size_t>(size));
  return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

void mirrorVertically(KitImage& image) {
  // Swaps row y with row height-1-y over the top half; with an odd height the middle row stays,
  // e.g. height 5 swaps rows 0/4 and 1/3.
  for (int y = 0; y < image.height / 2; ++y) {
    auto a = image.pixels.begin() + static_cast<ptrdiff_t>(y) * image.width;
    auto b = image.pixels.begin() + static_cast<ptrdiff_t>(image.height - 1 - y) * image.width;
    std::swap_ranges(a, a + image.width, b);
  }
}

// Decodes the colour file and, when given, the alpha file into one image.
bool decodeWithAlpha(const void* bytes, size_t size, const void* alphaBytes, size_t alphaSize, int reverse,
                     KitImage& image) {
  if (!kitDecodeImage(static_cast<const uint8_t*>(bytes), size, image)) return false;
  if (alphaBytes && alphaSize > 0) {
    KitImage alpha;
    if (!kitDecodeImage(static_cast<const uint8_t*>(alphaBytes), alphaSize, alpha) ||
        alpha.width != image.width || alpha.height != image.height)
      return false;
    // The alpha file's low byte (blue in 0xAARRGGBB) becomes the alpha: colour 0xFF112233 with
    // alpha pixel 0xFF808080 gives 0x80112233. The sizes were checked equal, so one index names
    // the same pixel in both.
    for (size_t i = 0; i < image.pixels.size(); ++i)
      image.pixels[i] = (image.pixels[i] & 0xFFFFFFu) | ((alpha.pixels[i] & 0xFFu) << 24);
    image.hasAlpha = true;
  }
  // The flip comes after the merge, so alpha rows move with their colour rows.
  if (reverse) mirrorVertically(image);
  return true;
}

int32_t newGraph(std::shared_ptr<KitPixels> pixels, bool hasAlpha, bool drawable) {
  // Only alpha-bearing stores whose opacity is still unknown (negative) are scanned.
  if (hasAlpha && pixels->opaque < 0) kitLearnOpaque(*pixels);  // learnt on load, not at the first draw
  auto g = std::make_unique<KitGraph>();
  g->width = pixels->width;
  g->height = pixels->height;
  g->pixels = std::move(pixels);
  g->hasAlpha = hasAlpha;
  g->drawable = drawable;
  // Only drawable graphs add to the pixel total; views from kitDeriveGraph never pass through
  // here, so they add nothing.
  if (drawable) kitCountDrawablePixels(*g, int64_t{g->width} * g->height);
  return kitNewHandle(KitHandleType::Graph, std::move(g));
}

// Refills a graph's store in place so derived views see the new pixels.
int refill(int32_t graph, KitImage& image) {
  KitGraph* g = kitGraphOf(graph);
  // A derived view cannot be refilled, only the graph it was cut from.
  if (!g || g->derived || !g->pixels) return -1;
  kitFlushDraws();  // recorded draws read the old pixels
  KitPixels& p = *g->pixels;
  kitStoreChanged(p);  // before the old pixels go: a soft image may still need them
  p.width = image.width;
  p.height = image.height;
  p.data = std::move(image.pixels);
  // Opacity is learnt anew for the new pixels.
  kitLearnOpaque(p);
  g->width = image.width;
  g->height = image.height;
  g->hasAlpha = image.hasAlpha;
  return 0;
}

}  // namespace

void kitSetFileReader(KitFileReader r) { reader() = std::move(r); }

bool kitReadGraphicsFile(const std::string& path, std::vector<uint8_t>& out) {
  out.clear();
  // An empty std::function tests false, so plain-file reading is the default.
  if (reader()) return reader()(path, out);
  return readPlainFile(path, out);
}

int32_t kitCreateGraphFromMemory(const void* bytes, size_t size, const void* alphaBytes, size_t alphaSize, int,
                                 int reverse) {
  // Movie data is checked first, so an Ogg buffer never reaches the image decoders.
  if (bytes && kitIsOggData(bytes, size)) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    return kitLoadMovieGraph(std::vector<uint8_t>(b, b + size));
  }
  const KitImageSource source{bytes, size, alphaBytes, alphaSize, reverse != 0};
  bool keptAlpha = false;
  // A store kept for the same source is reused without decoding; keptAlpha reports whether it has
  // alpha.
  if (std::shared_ptr<KitPixels> kept = kitTakeKeptImage(source, keptAlpha))
    return newGraph(std::move(kept), keptAlpha, false);
  KitImage image;
  if (!decodeWithAlpha(bytes, size, alphaBytes, alphaSize, reverse, image)) return -1;
  bool alpha = image.hasAlpha;
  return newGraph(kitKeepableImageStore(source, image), alpha, false);
}

int32_t kitLoadGraph(const std::string& path, int) {
  std::vector<uint8_t> file;
  if (!kitReadGraphicsFile(path, file)) return -1;
  // Movies are known by their content and keep the file's bytes to decode.
  if (kitIsOggData(file.data(), file.size())) return kitLoadMovieGraph(std::move(file));
  // For movie data kitCreateGraphFromMemory would copy the bytes into a new vector; checking here
  // lets the file's vector be moved instead.
  return kitCreateGraphFromMemory(file.data(), file.size());
}

int kitRecreateGraphFromMemory(const void* bytes, size_t size, int32_t graph, const void* alphaBytes,
                               size_t alphaSize, int, int reverse) {
  // Checked before decoding, so a bad handle costs no decode.
  if (!kitGraphOf(graph)) return -1;
  KitImage image;
  if (!decodeWithAlpha(bytes, size, alphaBytes, alphaSize, reverse, image)) return -1;
  return refill(graph, image);
}

int kitReloadGraph(const std::string& path, int32_t graph, int reverse) {
  if (!kitGraphOf(graph)) return -1;
  std::vector<uint8_t> file;
  if (!kitReadGraphicsFile(path, file)) return -1;
  // A reload takes no separate alpha file.
  return kitRecreateGraphFromMemory(file.data(), file.size(), graph, nullptr, 0, 1, reverse);
}

int32_t kitDeriveGraph(int x, int y, int width, int height, int32_t source) {
  KitGraph* src = kitGraphOf(source);
  if (!src || width <= 0 || height <= 0 || x < 0 || y < 0) return -1;
  // Sums are taken in 64 bits so x + width cannot overflow int.
  if (int64_t{x} + width > src->width || int64_t{y} + height > src->height) return -1;
  auto g = std::make_unique<KitGraph>();
  g->pixels = src->pixels;
  // Offsets add to the source's own, so a view of a view addresses the shared store: cutting x 20,
  // width 80 from a view at x 10 of width 100 lands at store x 30, and width 81 is refused.
  g->x = src->x + x;
  g->y = src->y + y;
  g->width = width;
  g->height = height;
  g->hasAlpha = src->hasAlpha;
  g->drawable = src->drawable;
  g->derived = true;
  return kitNewHandle(KitHandleType::Graph, std::move(g));
}

int kitGetGraphSize(int32_t graph, int* width, int* height) {
  int w = 0, h = 0;
  // The back buffer is no graph in the handle table, so its size comes from its pixels.
  if (graph == kKitBackBuffer) {
    KitPixels& p = kitBackBufferPixels();
    w = p.width;
    h = p.height;
  } else {
    KitGraph* g = kitGraphOf(graph);
    if (!g) return -1;
    w = g->width;
    h = g->height;
  }
  if (width) *width = w;
  if (height) *height = h;
  return 0;
}

int kitGetGraphCount() { return kitCountHandles(KitHandleType::Graph); }

int kitDeleteAllGraphs(int) {
  kitReleaseAllHandles(KitHandleType::Graph);
  // The draw target may have been one of the released graphs, so drawing returns to the back
  // buffer.
  kitSetDrawTarget(kKitBackBuffer);
  return 0;
}

namespace {
// Stores of blank graphs that were deleted, kept for the next blank graph
// of their size: a load deletes every graph and makes the screen-sized
// transition buffers anew, and fresh memory for them (page faults, then
// zeroing, then the fill) took longer than the rest of the load.
constexpr size_t kSpareStoreMinPixels = 64 * 1024;
// At most four stores are parked, each with room for at least 64K pixels (256x256); smaller ones
// are freed as usual.
constexpr size_t kSpareStores = 4;

struct SpareStores {
  std::mutex lock;
  std::vector<KitPixelVector> stores;
};

SpareStores& spareStores() {
  static SpareStores* spares = new SpareStores;  // outlives graphs freed at exit
  return *spares;
}

// Deleter of blank graphs' stores: a large buffer is parked while room remains, then the KitPixels
// is deleted with its possibly emptied data. The lock orders parking against takeSpareStore.
void keepSpareStore(KitPixels* pixels) {
  if (pixels->data.capacity() >= kSpareStoreMinPixels) {
    SpareStores& spares = spareStores();
    std::lock_guard<std::mutex> hold(spares.lock);
    if (spares.stores.size() < kSpareStores) spares.stores.push_back(std::move(pixels->data));
  }
  delete pixels;
}

// A spare store of exactly `count` pixels, or an empty vector.
KitPixelVector takeSpareStore(size_t count) {
  if (count < kSpareStoreMinPixels) return {};
  SpareStores& spares = spareStores();
  std::lock_guard<std::mutex> hold(spares.lock);
  for (auto it = spares.stores.begin(); it != spares.stores.end(); ++it) {
    // Size, not capacity, must match exactly: a 1280x720 store serves only another 921,600-pixel
    // graph.
    if (it->size() != count) continue;
    KitPixelVector store = std::move(*it);
    spares.stores.erase(it);
    return store;
  }
  return {};
}

void fillBlankPixels(KitPixelVector& data, size_t count, uint32_t value) {
  data = takeSpareStore(count);
  // A fresh buffer comes zeroed, so a transparent fill is done already; a reused spare holds old
  // pixels and is always overwritten.
  if (data.size() != count) {
    data.assign(count, 0);  // zeroed by the system's own fast fill
    if (value == 0) return;
  }
  typedef uint32_t FourPixels __attribute__((vector_size(16)));
  const FourPixels four = {value, value, value, value};
  uint32_t* out = data.data();
  size_t i = 0;
  // Sixteen pixels per pass in four 16-byte copies, then the tail one by one: 70 pixels take four
  // passes for 64 and six single writes.
  for (; i + 16 <= count; i += 16) {
    std::memcpy(out + i, &four, sizeof four);
    std::memcpy(out + i + 4, &four, sizeof four);
    std::memcpy(out + i + 8, &four, sizeof four);
    std::memcpy(out + i + 12, &four, sizeof four);
  }
  for (; i < count; ++i) out[i] = value;
}

int32_t blankGraph(int width, int height, bool alpha, bool drawable) {
  if (!kitImageSizeAllowed(width, height)) return -1;
  std::shared_ptr<KitPixels> p(new KitPixels, keepSpareStore);
  p->width = width;
  p->height = height;
  // Alpha graphs start transparent (0), others opaque black (0xFF000000).
  fillBlankPixels(p->data, static_cast<size_t>(width) * height, alpha ? 0u : 0xFF000000u);
  return newGraph(std::move(p), alpha, drawable);
}
}  // namespace

int32_t kitMakeGraph(int width, int height, int) { return blankGraph(width, height, false, false); }

namespace {
int& drawableGraphsToRefuse() {
  static int count = 0;
  return count;
}
}  // namespace

void kitFailDrawableGraphs(int count) { drawableGraphsToRefuse() = count > 0 ? count : 0; }

int32_t kitMakeDrawableGraph(int width, int height, int withAlpha) {
  // Each refused request uses up one of the count set by kitFailDrawableGraphs.
  if (drawableGraphsToRefuse() > 0) {
    --drawableGraphsToRefuse();
    return -1;
  }
  return blankGraph(width, height, withAlpha != 0, true);
}

int32_t kitCreateGraphFromPixels(const uint32_t* pixels, int width, int height, bool withAlpha) {
  if (!pixels || !kitImageSizeAllowed(width, height)) return -1;
  auto p = std::make_shared<KitPixels>();
  p->width = width;
  p->height = height;
  p->data.assign(pixels, pixels + static_cast<size_t>(width) * height);
  // Without alpha every pixel is forced opaque, whatever its top byte held.
  if (!withAlpha)
    for (uint32_t& v : p->data) v |= 0xFF000000u;
  return newGraph(std::move(p), withAlpha, false);
}

int32_t kitCreateGraphOfStore(std::shared_ptr<KitPixels> store, bool withAlpha) {
  if (!store || !kitImageSizeAllowed(store->width, store->height)) return -1;
  // The store is shared as given: no copy and no spare-store deleter.
  return newGraph(std::move(store), withAlpha, false);
}
