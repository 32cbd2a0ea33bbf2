#include "data/scrambler.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/error_report.h"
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

}  // namespace

void setDataFileExitHook(DataFileExitHook hook) { exitHook = hook; }

uint8_t dataChecksum(std::span<const uint8_t> buffer, size_t start, size_t end) {
  if (end > buffer.size()) end = buffer.size();
  uint32_t sum = 0;
  for (size_t i = start; i < end; ++i) sum += buffer[i];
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

  CrtRandom generator;
  for (int k = 0; k < seedCount; ++k) {
    generator.seed(seeds[k]);
    size_t stride = static_cast<size_t>(format::kScrambleStrides[k]);
    for (size_t i = start; i < end; i += stride)
      buffer[i] ^= static_cast<uint8_t>(generator.next() >> format::kScrambleShift);
  }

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
