#include "data/scrambler.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/error_report.h"
#include "data/crt_random.h"
#include "data/data_messages.h"
#include "data/format_constants.h"
#include "platform/file_paths.h"

namespace {

DataFileExitHook exitHook = nullptr;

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
constexpr size_t kLanes = 16;
constexpr size_t kKeyBlock = kLanes * 64;

struct StateMap {
  uint32_t multiplier;
  uint32_t increment;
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

// The byte a stream XORs in for a generator state: the generator's output
// for that state, shifted.
inline uint8_t keyByte(uint32_t state) {
  return static_cast<uint8_t>(((state >> 16) & 0x7FFF) >> format::kScrambleShift);
}

class KeyStream {
 public:
  explicit KeyStream(uint8_t seed) {
    static const StateMap jump = stepsOf(kLanes);
    jump_ = jump;
    CrtRandom generator;
    generator.seed(seed);
    for (uint32_t& lane : lanes_) {
      generator.next();
      lane = generator.state;
    }
  }

  // The next kKeyBlock bytes of the stream.
  void fill(uint8_t* key) {
    for (size_t block = 0; block < kKeyBlock; block += kLanes, key += kLanes) {
      for (size_t l = 0; l < kLanes; ++l) {
        key[l] = keyByte(lanes_[l]);
        lanes_[l] = lanes_[l] * jump_.multiplier + jump_.increment;
      }
    }
  }

 private:
  uint32_t lanes_[kLanes];
  StateMap jump_;
};

// XORs one stream into every `stride`-th byte of [start, end).
void applyStream(uint8_t* bytes, size_t start, size_t end, size_t stride, uint8_t seed) {
  KeyStream stream(seed);
  uint8_t key[kKeyBlock];
  size_t count = start < end ? (end - start + stride - 1) / stride : 0;
  uint8_t* target = bytes + start;
  while (count > 0) {
    stream.fill(key);
    const size_t n = count < kKeyBlock ? count : kKeyBlock;
    if (stride == 1 && n == kKeyBlock) {
      for (size_t j = 0; j < kKeyBlock; ++j) target[j] ^= key[j];
    } else {
      for (size_t j = 0; j < n; ++j) target[j * stride] ^= key[j];
    }
    count -= n;
    // The last block may end past `end`: `target` is not used after it.
    if (count > 0) target += n * stride;
  }
}

}  // namespace

void setDataFileExitHook(DataFileExitHook hook) { exitHook = hook; }

uint8_t dataChecksum(std::span<const uint8_t> buffer, size_t start, size_t end) {
  if (end > buffer.size()) end = buffer.size();
  if (start >= end) return 0;
  // Sums modulo 256 may be taken in any order: byte lanes that wrap on
  // their own let the compiler add many bytes per instruction.
  constexpr size_t kSumLanes = 32;
  uint8_t lanes[kSumLanes] = {};
  const uint8_t* p = buffer.data() + start;
  size_t count = end - start;
  for (; count >= kSumLanes; count -= kSumLanes, p += kSumLanes)
    for (size_t l = 0; l < kSumLanes; ++l) lanes[l] = static_cast<uint8_t>(lanes[l] + p[l]);
  uint32_t sum = 0;
  for (uint8_t lane : lanes) sum += lane;
  for (size_t i = 0; i < count; ++i) sum += p[i];
  return static_cast<uint8_t>(sum);
}

bool scrambleDataFile(std::span<uint8_t> buffer, size_t start, size_t end, int seedCount, const uint8_t* seeds,
                      int checkMode, uint8_t* checks, const std::string& fileName) {
  if (seedCount > 3) seedCount = 3;
  if (seedCount < 0) seedCount = 0;
  if (end > buffer.size()) end = buffer.size();
  if (start > end) start = end;

  if (seedCount >= 1) {
    bool allZero = true;
    for (int k = 0; k < seedCount; ++k) allZero = allZero && seeds[k] == 0;
    if (allZero) return true;
  }

  if (checkMode < 0) checks[0] = dataChecksum(buffer, start, end);

  for (int k = 0; k < seedCount; ++k)
    applyStream(buffer.data(), start, end, static_cast<size_t>(format::kScrambleStrides[k]), seeds[k]);

  if (checkMode > 0 && dataChecksum(buffer, start, end) != checks[0]) {
    renameBrokenFile(fileName);
    reportError(true, dataMessageFileTampered(fileName), "", "");
    if (exitHook)
      exitHook(1);
    else
      std::exit(1);
    return false;
  }
  return true;
}
