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
  for (int y = 0; y < height; ++y) {
    const uint32_t* top = src + static_cast<int64_t>(y) * width;
    const uint32_t* below = y + 1 < height ? top + width : top;
    uint32_t* out = dst + static_cast<int64_t>(y) * pitch * 2;
    for (int x = 0; x < width; ++x) {
      out[2 * x] = top[x];
      out[2 * x + 1] = below[x];
    }
    std::fill(out + 2 * width, out + 2 * pitch, 0u);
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
  const int pitch = kitRowPairsPitch(width);
  const size_t bytes = static_cast<size_t>(pitch) * 8 * static_cast<size_t>(height);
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
  return {pairs->data.get() + 2 * (y * pairs->pitch + x), pairs->pitch};
}
