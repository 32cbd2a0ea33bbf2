#include "platform/row_pairs.h"

#include <algorithm>

#include "platform/draw_batch.h"
#include "platform/large_memory.h"
#include "platform/pixels.h"

void KitRowPairsFree::operator()(uint32_t* words) const { kitFreeLargeMemory(words, bytes); }

int kitRowPairsPitch(int width) {
  // Whole lines of eight pixels, an odd number of them.
  const int lines = (width + 7) / 8;
  return 8 * (lines | 1);
}

void kitPairRows(const uint32_t* src, int width, int height, int pitch, uint32_t* dst) {
  // Row y of the copy (from -1, the border's) pairs source row y with the
  // row below it, both clamped into the source.
  for (int y = -1; y < height; ++y) {
    const uint32_t* top = src + static_cast<int64_t>(std::max(y, 0)) * width;
    const uint32_t* below = src + static_cast<int64_t>(std::min(y + 1, height - 1)) * width;
    uint32_t* out = dst + static_cast<int64_t>(y + 1) * pitch * 2;
    out[0] = top[0];
    out[1] = below[0];
    for (int x = 0; x < width; ++x) {
      out[2 * x + 2] = top[x];
      out[2 * x + 3] = below[x];
    }
    out[2 * width + 2] = top[width - 1];
    out[2 * width + 3] = below[width - 1];
    std::fill(out + 2 * width + 4, out + 2 * pitch, 0u);
  }
}

namespace {

// The copy of a store's pixels as its count of changes stands; none while
// it is not made.
const KitRowPairs* pairsOf(std::unique_ptr<KitRowPairs>& pairs, const KitPixelVector& pixels, int width, int height,
                           uint32_t changes) {
  if (pairs && pairs->made && pairs->changes == changes) return pairs.get();
  if (!pairs || pairs->changes != changes) {
    if (pairs && pairs->made) {
      // Recorded draws may still read the old copy.
      kitFlushDraws();
      pairs->data.reset();
      pairs->bytes = 0;
    }
    if (!pairs) pairs = std::make_unique<KitRowPairs>();
    // The first turned draw since the change only marks the pixels.
    pairs->changes = changes;
    pairs->made = pairs->refused = false;
    return nullptr;
  }
  if (pairs->refused) return nullptr;
  const int pitch = kitRowPairsPitch(width + 2);
  const size_t bytes = kitRowPairsWords(height, pitch) * sizeof(uint32_t);
  auto* words = static_cast<uint32_t*>(kitAllocLargeMemory(bytes));
  if (!words) {
    // A copy the memory cannot hold leaves the draw to the plain form, and
    // is not asked of the memory again at every draw until the pixels change.
    pairs->refused = true;
    return nullptr;
  }
  pairs->data = std::unique_ptr<uint32_t[], KitRowPairsFree>(words, KitRowPairsFree{bytes});
  pairs->bytes = bytes;
  kitPairRows(pixels.data(), width, height, pitch, words);
  pairs->pitch = pitch;
  pairs->made = true;
  return pairs.get();
}

}  // namespace

KitRowPairsView kitRowPairsOf(const KitView& view) {
  KitPixels* store = view.store;
  if (!store || store->data.empty() || static_cast<int64_t>(store->data.size()) > kKitRowPairsMostPixels ||
      static_cast<int64_t>(store->data.size()) != int64_t{store->width} * store->height || view.pitch != store->width)
    return {};
  const KitPixelVector* pixels = &store->data;
  std::unique_ptr<KitRowPairs>* slot = &store->rowPairs;
  if (view.base < store->data.data() || view.base >= store->data.data() + store->data.size()) {
    // Not the store's own pixels: those of its premultiplied copy, if current.
    auto& copy = store->premultiplied;
    if (!copy || copy->changes != store->changes || copy->data.size() != store->data.size() ||
        view.base < copy->data.data() || view.base >= copy->data.data() + copy->data.size())
      return {};
    pixels = &copy->data;
    slot = &copy->rowPairs;
  }
  const KitRowPairs* pairs = pairsOf(*slot, *pixels, store->width, store->height, store->changes);
  if (!pairs) return {};
  const int64_t at = view.base - pixels->data();
  const int64_t x = at % store->width, y = at / store->width;
  const bool whole = at == 0 && view.width == store->width && view.height == store->height;
  return {kitRowPairsAt(pairs->data.get(), pairs->pitch, x, y), pairs->pitch, whole};
}
