// Decoding a large image file: an 8 KB PNG of 8192 x 8192 one-bit pixels,
// the most pixels the kit allows in a file that small. Beside it, the same
// 256 MB of pixels written once into memory just as fresh (a new block,
// as the decoded image's is), since on a virtual machine the first touch
// of that much memory is much of the cost.

#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/image_codec.h"
#include "platform/large_memory.h"

namespace {

constexpr int kLargeSide = 8192;

void appendPngBytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// Black with one band of stripes, so the rows are not all alike.
std::vector<uint8_t> largeOneBitPng() {
  std::vector<uint8_t> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &bytes, appendPngBytes, nullptr);
  png_set_IHDR(png, info, kLargeSide, kLargeSide, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(kLargeSide / 8, 0);
  for (int y = 0; y < kLargeSide; ++y) {
    if (y == kLargeSide / 2) std::memset(row.data(), 0x55, row.size());
    if (y == kLargeSide / 2 + 64) std::memset(row.data(), 0, row.size());
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// One write of the decoded image's bytes into a fresh block, had as the
// decoder's own is (huge pages), in seconds. Freed blocks kept for reuse
// are let go first and after, so this fill and the next decode each get
// fresh memory.
double freshFillSeconds(size_t bytes) {
  kitReleaseKeptLargeMemory();
  double seconds = 0;
  {
    const auto t0 = std::chrono::steady_clock::now();
    KitPixelVector block(bytes / sizeof(uint32_t), 0xFF000000u);
    benchmark::DoNotOptimize(block.data());
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  kitReleaseKeptLargeMemory();
  return seconds;
}

void BM_DecodeLargeOneBitPng(benchmark::State& state) {
  const std::vector<uint8_t> file = largeOneBitPng();
  const size_t imageBytes = size_t{kLargeSide} * kLargeSide * sizeof(uint32_t);
  double best = 1e9, bestFresh = 1e9;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    KitImage image;
    if (!kitDecodeImage(file.data(), file.size(), image) || image.pixels[size_t{kLargeSide} * (kLargeSide / 2) + 1] != 0xFFFFFFFFu) {
      state.SkipWithError("the image did not decode as written");
      return;
    }
    benchmark::DoNotOptimize(image.pixels.data());
    image = KitImage{};
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    state.PauseTiming();
    bestFresh = std::min(bestFresh, freshFillSeconds(imageBytes));
    state.ResumeTiming();
  }
  state.counters["file_kb"] = double(file.size()) / 1024;
  state.counters["best_ms"] = best * 1e3;
  state.counters["fresh_fill_ms"] = bestFresh * 1e3;
  state.counters["best_x_fresh_fill"] = best / bestFresh;
}
BENCHMARK(BM_DecodeLargeOneBitPng)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
