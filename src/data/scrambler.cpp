#include "data/scrambler.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "core/error_report.h"
#include "data/crt_random.h"
#include "data/data_messages.h"
#include "data/format_constants.h"
#include "platform/file_paths.h"
#include "platform/quiet_intrinsics.h"
#include "platform/spare_threads.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

DataFileExitHook dataFileExitHook = nullptr;

// Moves a damaged file out of the way so the next start does not trip over
// it again. Gives up after a bounded number of names: the file may lie in
// an archive, where no plain file of that name exists.
void renameBrokenFile(const std::string& fileName) {
  if (fileName.empty()) return;
  std::error_code error;
  const std::string real = kitResolvePath(fileName);
  if (!std::filesystem::is_regular_file(real, error)) return;
  std::string target = real + ".broken";
  for (int attempt = 0; attempt < format::kBrokenRenameTries; ++attempt) {
    if (!std::filesystem::exists(target, error)) {
      std::filesystem::rename(real, target, error);
      if (!error) {
        kitForgetPathCache();
        return;
      }
    }
    target += "x";
  }
}

// The generator's state advances as state * multiplier + increment, so n
// steps at once are another such map. Lanes that each run n steps ahead of
// the one before can then advance side by side while together giving the
// stream's exact sequence; the maps come from the generator itself.
constexpr size_t kLanes = 64;

struct StateMap {
  uint32_t multiplier;
  uint32_t increment;
  uint32_t apply(uint32_t state) const { return state * multiplier + increment; }
};

StateMap stepsOf(size_t steps) {
  CrtRandom fromZero;
  CrtRandom fromOne;
  fromZero.seed(0);
  fromOne.seed(1);
  for (size_t i = 0; i < steps; ++i) {
    fromZero.next();
    fromOne.next();
  }
  return {fromOne.state - fromZero.state, fromZero.state};
}

const StateMap kJump = stepsOf(kLanes);

// The map of `steps` steps, by squaring: a stream may start anywhere.
StateMap stepsAhead(uint64_t steps) {
  // `first` then `second`.
  auto then = [](StateMap first, StateMap second) {
    return StateMap{first.multiplier * second.multiplier, second.apply(first.increment)};
  };
  StateMap result{1, 0};
  StateMap power = stepsOf(1);
  for (; steps != 0; steps >>= 1) {
    if (steps & 1) result = then(result, power);
    power = then(power, power);
  }
  return result;
}

// The byte a stream XORs in for a generator state: the generator's output
// for that state, shifted.
inline uint8_t keyByte(uint32_t state) {
  return static_cast<uint8_t>(((state >> 16) & 0x7FFF) >> format::kScrambleShift);
}

#if defined(__x86_64__) || defined(__i386__)
#define KOVA_SCRAMBLE_AVX2 1
ScramblerKernel detectKernel() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vbmi"))
    return ScramblerKernel::avx512;
  return __builtin_cpu_supports("avx2") ? ScramblerKernel::avx2 : ScramblerKernel::portable;
}
const ScramblerKernel kernelPresent = detectKernel();
#else
const ScramblerKernel kernelPresent = ScramblerKernel::portable;
#endif
ScramblerKernel kernelLimit = ScramblerKernel::avx512;
ScramblerKernel kernelInUse() { return std::min(kernelPresent, kernelLimit); }

// The key bytes of one stream, kLanes at a time.
class KeyStream {
 public:
  explicit KeyStream(uint8_t seed) {
    CrtRandom generator;
    generator.seed(seed);
    for (uint32_t& lane : lanes_) {
      generator.next();
      lane = generator.state;
    }
  }
  // The stream from its key number `skip` on.
  KeyStream(uint8_t seed, uint64_t skip) {
    const uint32_t start = stepsAhead(skip).apply(seed);
    CrtRandom generator;
    generator.seed(start);
    for (uint32_t& lane : lanes_) {
      generator.next();
      lane = generator.state;
    }
  }

  // The next `count` bytes of the stream (count a multiple of kLanes).
  void fill(uint8_t* key, size_t count) {
#ifdef KOVA_SCRAMBLE_AVX2
    const ScramblerKernel kernel = kernelInUse();
    if (kernel == ScramblerKernel::avx512) {
      fillAvx512(key, count);
      return;
    }
    if (kernel == ScramblerKernel::avx2) {
      fillAvx2(key, count);
      return;
    }
#endif
    for (size_t block = 0; block < count; block += kLanes, key += kLanes) {
      for (size_t l = 0; l < kLanes; ++l) {
        key[l] = keyByte(lanes_[l]);
        lanes_[l] = lanes_[l] * kJump.multiplier + kJump.increment;
      }
    }
  }

 private:
KIT_QUIET_INTRINSICS_BEGIN
#ifdef KOVA_SCRAMBLE_AVX2
  // Vectors of eight lanes, four to each 32 keys; the two packs interleave
  // a group of four by 128-bit halves, so lane l of vector v of the group
  // holds the key of byte 4v + l (l < 4) or 16 + 4v + (l - 4), and the
  // packed bytes come out in stream order. Two groups keep the multiplier
  // busy while each waits for its last product.
  static constexpr size_t laneByte(size_t v, size_t l) {
    return 32 * (v / 4) + (l < 4 ? 4 * (v % 4) + l : 16 + 4 * (v % 4) + (l - 4));
  }
  static constexpr size_t kVectors = kLanes / 8;

  __attribute__((target("avx2"))) void fillAvx2(uint8_t* key, size_t count) {
    alignas(32) uint32_t packed[kVectors][8];
    for (size_t v = 0; v < kVectors; ++v)
      for (size_t l = 0; l < 8; ++l) packed[v][l] = lanes_[laneByte(v, l)];
    __m256i state[kVectors];
    for (size_t v = 0; v < kVectors; ++v) state[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(packed[v]));
    const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(kJump.multiplier));
    const __m256i increment = _mm256_set1_epi32(static_cast<int>(kJump.increment));
    const __m256i low = _mm256_set1_epi16(0xFF);
    constexpr int kShift = 16 + format::kScrambleShift;
    for (size_t done = 0; done < count; done += kLanes) {
      // Unrolled so the states stay in registers.
#pragma GCC unroll 2
      for (size_t g = 0; g < kVectors; g += 4) {
        const __m256i a =
            _mm256_packus_epi32(_mm256_srli_epi32(state[g], kShift), _mm256_srli_epi32(state[g + 1], kShift));
        const __m256i b =
            _mm256_packus_epi32(_mm256_srli_epi32(state[g + 2], kShift), _mm256_srli_epi32(state[g + 3], kShift));
        const __m256i bytes = _mm256_packus_epi16(_mm256_and_si256(a, low), _mm256_and_si256(b, low));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(key + done + 8 * g), bytes);
      }
#pragma GCC unroll 8
      for (size_t v = 0; v < kVectors; ++v)
        state[v] = _mm256_add_epi32(_mm256_mullo_epi32(state[v], multiplier), increment);
    }
    for (size_t v = 0; v < kVectors; ++v) _mm256_store_si256(reinterpret_cast<__m256i*>(packed[v]), state[v]);
    for (size_t v = 0; v < kVectors; ++v)
      for (size_t l = 0; l < 8; ++l) lanes_[laneByte(v, l)] = packed[v][l];
  }

  // The key byte is bits 19 to 26 of the state, so only the state's low 27
  // bits matter, and the lanes may run the state shifted left by five:
  // shifting is a multiplication, so the shifted state follows the same
  // map with the increment shifted, and the key is then its top byte,
  // which one byte permute gathers from 32 lanes at once.
  static constexpr int kPreShift = 32 - 8 - (16 + format::kScrambleShift);
  static_assert(kPreShift >= 0);

  __attribute__((target("avx512f,avx512bw,avx512vbmi"))) void fillAvx512(uint8_t* key, size_t count) {
    Lanes512 lanes = loadLanes512();
    for (size_t done = 0; done < count; done += kLanes) _mm512_storeu_si512(key + done, lanes.next());
    storeLanes512(lanes);
  }

 public:
  // The 64 lanes in four vectors, shifted as above.
  struct Lanes512 {
    __m512i state[4];
    __m512i multiplier;
    __m512i increment;
    __m512i gather;

    // The next 64 keys of the stream, in stream order.
    __attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline __m512i next() {
      const __m512i low = _mm512_permutex2var_epi8(state[0], gather, state[1]);
      const __m512i high = _mm512_permutex2var_epi8(state[2], gather, state[3]);
      // Spelled out so the four stay in registers.
      state[0] = _mm512_add_epi32(_mm512_mullo_epi32(state[0], multiplier), increment);
      state[1] = _mm512_add_epi32(_mm512_mullo_epi32(state[1], multiplier), increment);
      state[2] = _mm512_add_epi32(_mm512_mullo_epi32(state[2], multiplier), increment);
      state[3] = _mm512_add_epi32(_mm512_mullo_epi32(state[3], multiplier), increment);
      return _mm512_mask_blend_epi8(0xFFFFFFFF00000000ull, low, high);
    }
  };
  static_assert(kLanes == 64, "four vectors of sixteen lanes");

  __attribute__((target("avx512f,avx512bw,avx512vbmi"))) Lanes512 loadLanes512() const {
    Lanes512 lanes;
    for (size_t v = 0; v < 4; ++v)
      lanes.state[v] = _mm512_slli_epi32(_mm512_loadu_si512(lanes_ + 16 * v), kPreShift);
    lanes.multiplier = _mm512_set1_epi32(static_cast<int>(kJump.multiplier));
    lanes.increment = _mm512_set1_epi32(static_cast<int>(kJump.increment << kPreShift));
    alignas(64) uint8_t topBytes[64];
    for (size_t j = 0; j < 64; ++j) topBytes[j] = static_cast<uint8_t>(4 * (j % 32) + 3);
    lanes.gather = _mm512_load_si512(topBytes);
    return lanes;
  }
  // The bits shifted out lie above every key bit.
  __attribute__((target("avx512f,avx512bw,avx512vbmi"))) void storeLanes512(const Lanes512& lanes) {
    for (size_t v = 0; v < 4; ++v)
      _mm512_storeu_si512(lanes_ + 16 * v, _mm512_srli_epi32(lanes.state[v], kPreShift));
  }

 private:
#endif
KIT_QUIET_INTRINSICS_END

  uint32_t lanes_[kLanes];
};

// The range is worked through in blocks that hold a whole number of steps
// of every stride and of kLanes keys of every stream, each block taking
// all streams and the checksum while it sits in the first-level cache.
constexpr size_t kBlockBytes = 320 * 32;
static_assert(kBlockBytes % (kLanes * 5 * 2) == 0);

#ifdef KOVA_SCRAMBLE_AVX2
// Thirty-two bytes at a time from `i` on; moves `i` past them.
__attribute__((target("avx2"))) uint64_t sumWide(const uint8_t* p, size_t count, size_t& i) {
  __m256i total = _mm256_setzero_si256();
  const __m256i zero = _mm256_setzero_si256();
  for (; i + 32 <= count; i += 32)
    total = _mm256_add_epi64(total, _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)), zero));
  alignas(32) uint64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), total);
  return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

// Sums modulo 256 may be taken in any order: sixteen bytes at a time into
// two wide sums (thirty-two with AVX2).
uint8_t sumOf(const uint8_t* p, size_t count) {
  __m128i total = _mm_setzero_si128();
  const __m128i zero = _mm_setzero_si128();
  size_t i = 0;
  const uint64_t wide = kernelInUse() >= ScramblerKernel::avx2 ? sumWide(p, count, i) : 0;
  for (; i + 16 <= count; i += 16)
    total = _mm_add_epi64(total, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), zero));
  uint64_t sum = wide + static_cast<uint64_t>(_mm_cvtsi128_si64(total)) +
                 static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
  for (; i < count; ++i) sum += p[i];
  return static_cast<uint8_t>(sum);
}
#else
uint8_t sumOf(const uint8_t* p, size_t count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += p[i];
  return static_cast<uint8_t>(sum);
}
#endif

#ifdef KOVA_SCRAMBLE_AVX2
// With AVX2, thirty-two bytes at a time from `j` on; moves `j` past them.
__attribute__((target("avx2"))) void xorEveryByteWide(uint8_t* block, const uint8_t* key, size_t length,
                                                       size_t& j) {
  for (; j + 32 <= length; j += 32) {
    const __m256i data = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + j));
    const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(key + j));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + j), _mm256_xor_si256(data, k));
  }
}
// Sixteen keys widened to sixteen 16-bit words put each key on an even
// byte of thirty-two.
__attribute__((target("avx2"))) void xorEverySecondByteWide(uint8_t* block, const uint8_t* key, size_t length,
                                                             size_t& j) {
  for (; j + 64 <= length; j += 64) {
    for (size_t half = 0; half < 2; ++half) {
      const auto* keys = reinterpret_cast<const __m128i*>(key + j / 2 + 16 * half);
      const __m256i k = _mm256_cvtepu8_epi16(_mm_loadu_si128(keys));
      uint8_t* at = block + j + 32 * half;
      const __m256i data = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm256_xor_si256(data, k));
    }
  }
}

// Sixteen bytes at a time (SSE2 is part of every x86-64 processor).
void xorEveryByte(uint8_t* block, const uint8_t* key, size_t length) {
  size_t j = 0;
  if (kernelInUse() >= ScramblerKernel::avx2) xorEveryByteWide(block, key, length, j);
  for (; j + 16 <= length; j += 16) {
    const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + j));
    const __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(key + j));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block + j), _mm_xor_si128(data, k));
  }
  for (; j < length; ++j) block[j] ^= key[j];
}
// Key j goes to byte 2j: interleaving the keys with zeros spreads them.
void xorEverySecondByte(uint8_t* block, const uint8_t* key, size_t length) {
  size_t j = 0;
  if (kernelInUse() >= ScramblerKernel::avx2) xorEverySecondByteWide(block, key, length, j);
  const __m128i zero = _mm_setzero_si128();
  for (; j + 32 <= length; j += 32) {
    const __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(key + j / 2));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + j));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + j + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block + j), _mm_xor_si128(a, _mm_unpacklo_epi8(k, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block + j + 16), _mm_xor_si128(b, _mm_unpackhi_epi8(k, zero)));
  }
  for (; j < length; j += 2) block[j] ^= key[j / 2];
}
// Key j goes to byte 5j: sixteen keys cover 80 bytes, spread over five
// vectors by byte shuffles (every processor with AVX2 has them).
struct FifthByteMasks {
  alignas(16) uint8_t masks[5][16];
  FifthByteMasks() {
    for (size_t m = 0; m < 5; ++m)
      for (size_t i = 0; i < 16; ++i) {
        const size_t p = 16 * m + i;
        masks[m][i] = p % 5 == 0 ? static_cast<uint8_t>(p / 5) : 0x80;
      }
  }
};
const FifthByteMasks kFifthByteMasks;

__attribute__((target("avx2"))) void xorEveryFifthByteShuffled(uint8_t* block, const uint8_t* key, size_t length,
                                                                 size_t& j) {
  for (; j + 80 <= length; j += 80) {
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + j / 5));
    for (size_t m = 0; m < 5; ++m) {
      const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(kFifthByteMasks.masks[m]));
      uint8_t* at = block + j + 16 * m;
      const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_xor_si128(data, _mm_shuffle_epi8(k, mask)));
    }
  }
}

void xorEveryFifthByte(uint8_t* block, const uint8_t* key, size_t length) {
  size_t j = 0;
  if (kernelInUse() >= ScramblerKernel::avx2) xorEveryFifthByteShuffled(block, key, length, j);
  for (; j < length; j += 5) block[j] ^= key[j / 5];
}
#else
void xorEveryFifthByte(uint8_t* block, const uint8_t* key, size_t length) {
  for (size_t j = 0; j < length; j += 5) block[j] ^= key[j / 5];
}
void xorEveryByte(uint8_t* block, const uint8_t* key, size_t length) {
  for (size_t j = 0; j < length; ++j) block[j] ^= key[j];
}
void xorEverySecondByte(uint8_t* block, const uint8_t* key, size_t length) {
  for (size_t j = 0; j < length; j += 2) block[j] ^= key[j / 2];
}
#endif

// XORs the streams into [start, end); returns the sum of the range before
// (sumBefore) and after.
struct RangeSums {
  uint8_t before = 0;
  uint8_t after = 0;
};

KIT_QUIET_INTRINSICS_BEGIN
#ifdef KOVA_SCRAMBLE_AVX2
// All three streams (strides 1, 2 and 5) and the sums in one pass over
// each 64 bytes, the keys never leaving the registers: 640 bytes take ten
// keys of the first stream, five of the second, spread to the even bytes,
// and two of the third, spread to every fifth byte. Works through whole
// 640-byte units from `start` and returns how many bytes it did; the
// streams stand at the first key of the rest.
struct SpreadMasks {
  alignas(64) uint8_t second[2][64];
  alignas(64) uint8_t fifth[5][64];
  uint64_t fifthMask[5] = {};
  SpreadMasks() {
    for (size_t half = 0; half < 2; ++half)
      for (size_t j = 0; j < 64; ++j) second[half][j] = static_cast<uint8_t>(32 * half + j / 2);
    for (size_t m = 0; m < 5; ++m)
      for (size_t j = 0; j < 64; ++j) {
        const size_t r = 64 * m + j;
        fifth[m][j] = static_cast<uint8_t>(r % 5 == 0 ? r / 5 : 0);
        if (r % 5 == 0) fifthMask[m] |= uint64_t{1} << j;
      }
  }
};
const SpreadMasks kSpreadMasks;
constexpr size_t kFusedUnit = 640;
static_assert(format::kScrambleStrides[0] == 1 && format::kScrambleStrides[1] == 2 &&
              format::kScrambleStrides[2] == 5);

template <bool wantBefore>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t applyThreeStreamsAvx512(
    uint8_t* bytes, size_t start, size_t end, KeyStream (&streams)[3], RangeSums& sums) {
  const size_t units = (end - start) / kFusedUnit;
  KeyStream::Lanes512 every = streams[0].loadLanes512();
  KeyStream::Lanes512 second = streams[1].loadLanes512();
  KeyStream::Lanes512 fifth = streams[2].loadLanes512();
  // The masks as locals: the stores to the bytes cannot reach them, so
  // they stay in registers instead of being loaded again after each.
  const __m512i secondSpread[2] = {_mm512_load_si512(kSpreadMasks.second[0]),
                                   _mm512_load_si512(kSpreadMasks.second[1])};
  __m512i fifthSpread[5];
  __mmask64 fifthMask[5];
  for (size_t m = 0; m < 5; ++m) {
    fifthSpread[m] = _mm512_load_si512(kSpreadMasks.fifth[m]);
    fifthMask[m] = kSpreadMasks.fifthMask[m];
  }
  const __m512i zero = _mm512_setzero_si512();
  __m512i before = zero;
  __m512i after = zero;
  __m512i secondKeys = zero;
  __m512i fifthKeys = zero;
  uint8_t* p = bytes + start;
  for (size_t u = 0; u < units; ++u) {
    // Unrolled, the chunk number is known in each copy: which streams
    // advance and which spreading masks apply cost nothing at run time.
#pragma GCC unroll 10
    for (size_t c = 0; c < 10; ++c, p += 64) {
      if (c % 2 == 0) secondKeys = second.next();
      if (c % 5 == 0) fifthKeys = fifth.next();
      const __m512i spreadSecond =
          _mm512_maskz_permutexvar_epi8(0x5555555555555555ull, secondSpread[c % 2], secondKeys);
      const __m512i spreadFifth = _mm512_maskz_permutexvar_epi8(fifthMask[c % 5], fifthSpread[c % 5], fifthKeys);
      const __m512i data = _mm512_loadu_si512(p);
      if constexpr (wantBefore) before = _mm512_add_epi64(before, _mm512_sad_epu8(data, zero));
      const __m512i mixed =
          _mm512_xor_si512(_mm512_ternarylogic_epi32(data, every.next(), spreadSecond, 0x96), spreadFifth);
      _mm512_storeu_si512(p, mixed);
      after = _mm512_add_epi64(after, _mm512_sad_epu8(mixed, zero));
    }
  }
  streams[0].storeLanes512(every);
  streams[1].storeLanes512(second);
  streams[2].storeLanes512(fifth);
  sums.before = static_cast<uint8_t>(sums.before + _mm512_reduce_add_epi64(before));
  sums.after = static_cast<uint8_t>(sums.after + _mm512_reduce_add_epi64(after));
  return units * kFusedUnit;
}

// Below this a range is not worth a second thread.
constexpr size_t kBytesPerPart = size_t{2} << 20;
constexpr unsigned kMostParts = 4;

// The whole 640-byte units of [start, end) split into parts of about
// equal size, each unscrambled by its own thread (when `threads` allows)
// with the streams started at its first key; `start` lies `rangeOffset`
// bytes into the streams' range. Returns the bytes done.
size_t applyThreeStreamsInParts(uint8_t* bytes, size_t start, size_t end, size_t rangeOffset, const uint8_t* seeds,
                                bool wantBefore, bool threads, RangeSums& sums) {
  const size_t units = (end - start) / kFusedUnit;
  // Asking costs a file read each time; every save and data file asks.
  static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t parts =
      threads ? std::max<size_t>(1, std::min<size_t>({(end - start) / kBytesPerPart, cores, kMostParts})) : 1;
  std::vector<RangeSums> partSums(parts);
  auto work = [&](size_t part) {
    const size_t first = start + units * part / parts * kFusedUnit;
    const size_t last = start + units * (part + 1) / parts * kFusedUnit;
    const size_t offset = rangeOffset + (first - start);
    KeyStream three[3] = {KeyStream(seeds[0], offset), KeyStream(seeds[1], offset / 2),
                          KeyStream(seeds[2], offset / 5)};
    if (wantBefore)
      applyThreeStreamsAvx512<true>(bytes, first, last, three, partSums[part]);
    else
      applyThreeStreamsAvx512<false>(bytes, first, last, three, partSums[part]);
  };
  kitShareOut(parts, static_cast<unsigned>(parts - 1), work);
  for (const RangeSums& part : partSums) {
    sums.before = static_cast<uint8_t>(sums.before + part.before);
    sums.after = static_cast<uint8_t>(sums.after + part.after);
  }
  return units * kFusedUnit;
}
#endif
KIT_QUIET_INTRINSICS_END

// Every stride divides this: from a range offset that it divides, each
// stream's next byte is the first byte.
constexpr size_t kStrideCycle = 10;
static_assert(kStrideCycle % format::kScrambleStrides[0] == 0 && kStrideCycle % format::kScrambleStrides[1] == 0 &&
              kStrideCycle % format::kScrambleStrides[2] == 0 && kBlockBytes % kStrideCycle == 0);

// The bytes of [start, end) whose range offsets come before the next
// multiple of kStrideCycle, key by key (a piece that begins mid-cycle has
// at most nine). Returns where the rest begins.
size_t applyStreamsToCycleStart(uint8_t* bytes, size_t start, size_t end, size_t rangeOffset, int seedCount,
                                const uint8_t* seeds, bool wantBefore, RangeSums& sums) {
  const size_t head = std::min(end - start, (kStrideCycle - rangeOffset % kStrideCycle) % kStrideCycle);
  if (wantBefore) sums.before = static_cast<uint8_t>(sums.before + sumOf(bytes + start, head));
  for (int k = 0; k < seedCount; ++k) {
    const auto stride = static_cast<size_t>(format::kScrambleStrides[k]);
    for (size_t i = 0; i < head; ++i) {
      const size_t offset = rangeOffset + i;
      if (offset % stride != 0) continue;
      // Key n comes from the state n + 1 steps after the seed.
      bytes[start + i] ^= keyByte(stepsAhead(offset / stride + 1).apply(seeds[k]));
    }
  }
  sums.after = static_cast<uint8_t>(sums.after + sumOf(bytes + start, head));
  return start + head;
}

// `start` lies `rangeOffset` bytes into the range the streams begin at.
RangeSums applyStreams(uint8_t* bytes, size_t start, size_t end, size_t rangeOffset, int seedCount,
                       const uint8_t* seeds, bool wantBefore, bool threads) {
  RangeSums sums;
  const size_t aligned = applyStreamsToCycleStart(bytes, start, end, rangeOffset, seedCount, seeds, wantBefore, sums);
  rangeOffset += aligned - start;
  start = aligned;
  std::optional<KeyStream> streams[3];
  for (int k = 0; k < seedCount; ++k)
    streams[k].emplace(seeds[k], rangeOffset / static_cast<size_t>(format::kScrambleStrides[k]));
  alignas(32) uint8_t key[kBlockBytes];
#ifdef KOVA_SCRAMBLE_AVX2
  if (seedCount == 3 && kernelInUse() == ScramblerKernel::avx512) {
    const size_t done = applyThreeStreamsInParts(bytes, start, end, rangeOffset, seeds, wantBefore, threads, sums);
    for (int k = 0; k < 3; ++k)
      streams[k].emplace(seeds[k], (rangeOffset + done) / static_cast<size_t>(format::kScrambleStrides[k]));
    start += done;
  }
#endif
  for (size_t offset = start; offset < end; offset += kBlockBytes) {
    uint8_t* block = bytes + offset;
    const size_t length = std::min(kBlockBytes, end - offset);
    if (wantBefore) sums.before = static_cast<uint8_t>(sums.before + sumOf(block, length));
    for (int k = 0; k < seedCount; ++k) {
      const size_t stride = static_cast<size_t>(format::kScrambleStrides[k]);
      const size_t steps = (length + stride - 1) / stride;
      streams[k]->fill(key, (steps + kLanes - 1) / kLanes * kLanes);
      if (stride == 1)
        xorEveryByte(block, key, length);
      else if (stride == 2)
        xorEverySecondByte(block, key, length);
      else
        xorEveryFifthByte(block, key, length);
    }
    sums.after = static_cast<uint8_t>(sums.after + sumOf(block, length));
  }
  return sums;
}

// The last range unscrambled without a check, with the sum of its bytes
// afterwards: the reader's check of the same bytes that follows at once
// takes the sum from here instead of reading the file again. Only the very
// next call may use it, and only for the same buffer and start.
struct UnscrambledRange {
  const uint8_t* data = nullptr;
  size_t bufferSize = 0;
  size_t start = 0;
  size_t end = 0;
  uint8_t sum = 0;
};
thread_local UnscrambledRange lastUnscrambled;

void reportDamaged(const std::string& fileName) {
  renameBrokenFile(fileName);
  reportError(true, dataMessageFileTampered(fileName), "", "");
  if (dataFileExitHook)
    dataFileExitHook(1);
  else
    std::exit(1);
}

}  // namespace

void setDataFileExitHook(DataFileExitHook hook) { dataFileExitHook = hook; }

void forgetUnscrambledRange() { lastUnscrambled = UnscrambledRange{}; }

void setScramblerKernelLimit(ScramblerKernel widest) { kernelLimit = widest; }

uint8_t unscramblePiece(std::span<uint8_t> buffer, size_t rangeStart, size_t pieceStart, size_t pieceEnd,
                        int seedCount, const uint8_t* seeds) {
  seedCount = std::clamp(seedCount, 0, 3);
  pieceEnd = std::min(pieceEnd, buffer.size());
  pieceStart = std::max(pieceStart, rangeStart);
  if (pieceStart >= pieceEnd) return 0;
  return applyStreams(buffer.data(), pieceStart, pieceEnd, pieceStart - rangeStart, seedCount, seeds, false, false)
      .after;
}

void noteUnscrambledRange(std::span<const uint8_t> buffer, size_t start, size_t end, uint8_t sum) {
  lastUnscrambled = UnscrambledRange{buffer.data(), buffer.size(), start, end, sum};
}

uint8_t dataChecksum(std::span<const uint8_t> buffer, size_t start, size_t end) {
  if (end > buffer.size()) end = buffer.size();
  if (start >= end) return 0;
  return sumOf(buffer.data() + start, end - start);
}

bool scrambleDataFile(std::span<uint8_t> buffer, size_t start, size_t end, int seedCount, const uint8_t* seeds,
                      int checkMode, uint8_t* checks, const std::string& fileName) {
  const UnscrambledRange last = lastUnscrambled;
  lastUnscrambled = UnscrambledRange{};
  if (seedCount > 3) seedCount = 3;
  if (seedCount < 0) seedCount = 0;
  if (end > buffer.size()) end = buffer.size();
  if (start > end) start = end;

  if (seedCount >= 1) {
    bool allZero = true;
    for (int k = 0; k < seedCount; ++k) allZero = allZero && seeds[k] == 0;
    if (allZero) return true;
  }

  uint8_t sumAfter = 0;
  if (seedCount == 0) {
    const bool known = last.data == buffer.data() && last.bufferSize == buffer.size() && last.start == start &&
                       end <= last.end && start < last.end;
    sumAfter = known ? static_cast<uint8_t>(last.sum - dataChecksum(buffer, end, last.end))
                     : dataChecksum(buffer, start, end);
    if (checkMode < 0) checks[0] = sumAfter;
  } else {
    const RangeSums sums = applyStreams(buffer.data(), start, end, 0, seedCount, seeds, checkMode < 0, true);
    if (checkMode < 0) checks[0] = sums.before;
    sumAfter = sums.after;
    if (checkMode == 0) lastUnscrambled = UnscrambledRange{buffer.data(), buffer.size(), start, end, sums.after};
  }

  if (checkMode > 0 && sumAfter != checks[0]) {
    reportDamaged(fileName);
    return false;
  }
  return true;
}
