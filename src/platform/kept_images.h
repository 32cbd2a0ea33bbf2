#pragma once
// Decoded images kept a short while after their last graph is released, so
// that decoding the same file again takes the pixels as they are: the title
// releases the skins start-up loaded and loads them again, a load releases
// every graph and loads the same files, a game erases a picture and shows
// it again. Each such decode took fresh pages, and fresh pages cost more
// than the decode itself.
//
// A store is handed on only to a decode of exactly the bytes (and alpha
// file, and mirroring) it was decoded from, only when nothing wrote to it
// since its decode, and only once nothing else holds it. What is kept is
// bounded in entries, pixels and file bytes, and dropped after a while.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/image_codec.h"
#include "platform/pixels.h"

// What a decode was asked for: the file's bytes, the alpha file's (or none)
// and whether the rows were mirrored.
struct KitImageSource {
  const void* bytes = nullptr;
  size_t size = 0;
  const void* alphaBytes = nullptr;
  size_t alphaSize = 0;
  bool reverse = false;
};

// Bounds of what is kept for later decodes (released stores), and of the
// file bytes copied for the stores alive now so they can be kept later.
constexpr int kKitKeptImageEntries = 8;
constexpr int64_t kKitKeptImagePixelBytes = int64_t{6} << 20;
constexpr int64_t kKitKeptImageFileBytes = int64_t{2} << 20;
constexpr int64_t kKitKeepableFileBytes = int64_t{8} << 20;
constexpr int kKitKeptImageSeconds = 5;

// A released store decoded from exactly `source` and never written since,
// taken out of the kept ones (hasAlpha as its decode gave it); null when
// there is none.
std::shared_ptr<KitPixels> kitTakeKeptImage(const KitImageSource& source, bool& hasAlpha);

// A store of the decoded pixels (moved out of `image`), kept for a while
// once its last holder lets it go unwritten, when it is small enough to.
std::shared_ptr<KitPixels> kitKeepableImageStore(const KitImageSource& source, KitImage& image);

// Lets every kept store go.
void kitDropKeptImages();

struct KitKeptImageCounts {
  int entries = 0;
  int64_t pixelBytes = 0;
  int64_t fileBytes = 0;     // of the kept entries
  int64_t liveFileBytes = 0;  // copied for stores alive now
  int64_t taken = 0;          // decodes that took a kept store
};
KitKeptImageCounts kitKeptImageCounts();
