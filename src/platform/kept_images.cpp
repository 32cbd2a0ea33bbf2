#include "platform/kept_images.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

using KeptClock = std::chrono::steady_clock;

std::atomic<int64_t>& liveFileBytes() {
  static std::atomic<int64_t> bytes{0};
  return bytes;
}

// The bytes a store was decoded from, copied (compared byte for byte, never
// by name or time), and the store's count of changes right after.
struct DecodedFrom {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> alphaBytes;
  bool reverse = false;
  bool hasAlpha = false;
  uint32_t changes = 0;

  DecodedFrom(const KitImageSource& s, bool alpha) : reverse(s.reverse), hasAlpha(alpha) {
    const auto* b = static_cast<const uint8_t*>(s.bytes);
    bytes.assign(b, b + s.size);
    if (s.alphaBytes && s.alphaSize > 0) {
      const auto* a = static_cast<const uint8_t*>(s.alphaBytes);
      alphaBytes.assign(a, a + s.alphaSize);
    }
    liveFileBytes() += fileBytes();
  }
  DecodedFrom(const DecodedFrom&) = delete;
  DecodedFrom& operator=(const DecodedFrom&) = delete;
  ~DecodedFrom() { liveFileBytes() -= fileBytes(); }

  int64_t fileBytes() const { return static_cast<int64_t>(bytes.size() + alphaBytes.size()); }

  bool matches(const KitImageSource& s) const {
    const size_t alphaSize = s.alphaBytes ? s.alphaSize : 0;
    return s.reverse == reverse && s.size == bytes.size() && alphaSize == alphaBytes.size() &&
           (s.size == 0 || std::memcmp(s.bytes, bytes.data(), s.size) == 0) &&
           (alphaSize == 0 || std::memcmp(s.alphaBytes, alphaBytes.data(), alphaSize) == 0);
  }
};

int64_t pixelBytesOf(const KitPixels& p) {
  int64_t n = static_cast<int64_t>(p.data.capacity()) * 4;
  auto pairBytes = [](const std::unique_ptr<KitRowPairs>& pairs) {
    return pairs ? static_cast<int64_t>(pairs->bytes) : 0;
  };
  n += pairBytes(p.rowPairs);
  if (p.premultiplied)
    n += static_cast<int64_t>(p.premultiplied->data.capacity()) * 4 + pairBytes(p.premultiplied->rowPairs);
  return n;
}

struct KeptImage {
  std::unique_ptr<KitPixels> pixels;
  std::shared_ptr<const DecodedFrom> from;
  KeptClock::time_point keptAt;
};

struct KeptImages {
  std::mutex lock;
  std::vector<KeptImage> entries;  // oldest first
  int64_t pixelBytes = 0;
  int64_t fileBytes = 0;
  int64_t taken = 0;

  KeptImage removeAt(size_t i) {
    KeptImage e = std::move(entries[i]);
    entries.erase(entries.begin() + static_cast<ptrdiff_t>(i));
    pixelBytes -= pixelBytesOf(*e.pixels);
    fileBytes -= e.from->fileBytes();
    return e;
  }
  // Drops the stale entries, then the oldest until the bounds hold.
  void trim(KeptClock::time_point now) {
    const auto oldest = now - std::chrono::seconds(kKitKeptImageSeconds);
    while (!entries.empty() &&
           (entries.front().keptAt < oldest || static_cast<int>(entries.size()) > kKitKeptImageEntries ||
            pixelBytes > kKitKeptImagePixelBytes || fileBytes > kKitKeptImageFileBytes))
      removeAt(0);
  }
};

KeptImages& keptImages() {
  static KeptImages* kept = new KeptImages;  // outlives graphs freed at exit
  return *kept;
}

bool smallEnoughToKeep(int64_t pixelBytes, int64_t fileBytes) {
  return pixelBytes <= kKitKeptImagePixelBytes / 2 && fileBytes <= kKitKeptImageFileBytes / 2;
}

// Runs when the store's last holder lets it go. Graphs finish the draws
// recorded from their pixels before they let go, so nothing reads the
// store later through an old view; a store written since its decode
// (drawn into, refilled, a pixel set) no longer holds what its bytes say.
struct KeepOnRelease {
  std::shared_ptr<const DecodedFrom> from;
  void operator()(KitPixels* p) const noexcept {
    std::unique_ptr<KitPixels> owned(p);
    if (!from || p->changes != from->changes || p->data.size() != static_cast<size_t>(p->width) * p->height ||
        !smallEnoughToKeep(pixelBytesOf(*p), from->fileBytes()))
      return;
    KeptImages& kept = keptImages();
    std::lock_guard<std::mutex> hold(kept.lock);
    try {
      kept.entries.push_back(KeptImage{std::move(owned), from, KeptClock::now()});
    } catch (...) {
      return;  // not kept: the store goes as it would have
    }
    kept.pixelBytes += pixelBytesOf(*kept.entries.back().pixels);
    kept.fileBytes += from->fileBytes();
    kept.trim(kept.entries.back().keptAt);
  }
};

}  // namespace

std::shared_ptr<KitPixels> kitTakeKeptImage(const KitImageSource& source, bool& hasAlpha) {
  if (!source.bytes || source.size == 0) return nullptr;
  KeptImages& kept = keptImages();
  KeptImage found;
  {
    std::lock_guard<std::mutex> hold(kept.lock);
    if (kept.entries.empty()) return nullptr;
    kept.trim(KeptClock::now());
    for (size_t i = kept.entries.size(); i-- > 0;) {
      if (!kept.entries[i].from->matches(source)) continue;
      found = kept.removeAt(i);
      ++kept.taken;
      break;
    }
  }
  if (!found.pixels) return nullptr;
  hasAlpha = found.from->hasAlpha;
  // Kept again when this holder lets it go, while still unwritten.
  return std::shared_ptr<KitPixels>(found.pixels.release(), KeepOnRelease{std::move(found.from)});
}

std::shared_ptr<KitPixels> kitKeepableImageStore(const KitImageSource& source, KitImage& image) {
  const int64_t pixelBytes = static_cast<int64_t>(image.pixels.size()) * 4;
  const int64_t fileBytes = static_cast<int64_t>(source.size + (source.alphaBytes ? source.alphaSize : 0));
  std::shared_ptr<KitPixels> p;
  if (source.bytes && source.size > 0 && smallEnoughToKeep(pixelBytes, fileBytes) &&
      liveFileBytes().load() + fileBytes <= kKitKeepableFileBytes) {
    auto from = std::make_shared<DecodedFrom>(source, image.hasAlpha);
    p = std::shared_ptr<KitPixels>(new KitPixels, KeepOnRelease{std::move(from)});
  } else {
    p = std::make_shared<KitPixels>();
  }
  p->width = image.width;
  p->height = image.height;
  p->data = std::move(image.pixels);
  return p;
}

void kitDropKeptImages() {
  std::vector<KeptImage> dropped;
  KeptImages& kept = keptImages();
  std::lock_guard<std::mutex> hold(kept.lock);
  dropped.swap(kept.entries);
  kept.pixelBytes = 0;
  kept.fileBytes = 0;
}

KitKeptImageCounts kitKeptImageCounts() {
  KeptImages& kept = keptImages();
  std::lock_guard<std::mutex> hold(kept.lock);
  KitKeptImageCounts c;
  c.entries = static_cast<int>(kept.entries.size());
  c.pixelBytes = kept.pixelBytes;
  c.fileBytes = kept.fileBytes;
  c.liveFileBytes = liveFileBytes().load();
  c.taken = kept.taken;
  return c;
}
