#include "data/game_data_location.h"

#include <cstdint>
#include <string_view>

#include "core/path_helpers.h"
#include "data/archive_constants.h"
#include "data/crt_random.h"
#include "platform/file_paths.h"
#include "platform/files.h"

std::vector<std::string> keyFileCandidates(const std::string& folder) {
  std::vector<std::string> candidates;
  for (const char* base : archive::kKeyFileBaseNames)
    for (const char* extension : archive::kArchiveExtensions) candidates.push_back(folder + base + extension);
  return candidates;
}

std::vector<std::string> listedKeyFileCandidates(const std::string& folder) {
  std::vector<std::string> candidates = keyFileCandidates(folder);
  std::vector<std::string_view> names;
  names.reserve(candidates.size());
  for (const std::string& candidate : candidates) names.push_back(std::string_view(candidate).substr(folder.size()));
  // The resolver's own listing: a key file in another letter case is then
  // found by the lookup that follows without reading the folder again.
  std::vector<bool> held;
  kitFolderHoldsNames(folder, names, held);
  std::vector<std::string> listed;
  for (size_t i = 0; i < candidates.size(); ++i)
    if (held[i]) listed.push_back(std::move(candidates[i]));
  return listed;
}

std::string locateGameData(const std::string& folder, std::string& archiveExtension) {
  std::string found;
  for (const std::string& candidate : listedKeyFileCandidates(folder)) {
    // A key file that is a link out of the game folder is not the game's.
    if (kitPathExists(candidate) && kitIsInsideFolder(folder, candidate.substr(folder.size()))) {
      found = candidate;
      break;
    }
  }
  if (found.empty()) return {};
  const int32_t file = kitPlatformFileOpen(found);
  if (file < 0) return {};
  // Only the fixed layout is read, so a large file named like a key file
  // costs nothing; a shorter one is malformed.
  std::vector<uint8_t> bytes(archive::kKeyFileMinBytes, 0);
  const int64_t size = kitPlatformFileSize(file);
  const int64_t read = kitPlatformFileRead(bytes.data(), 1, bytes.size(), file);
  kitPlatformFileClose(file);
  if (size < static_cast<int64_t>(archive::kKeyFileMinBytes) || read != static_cast<int64_t>(bytes.size())) return {};

  CrtRandom random;
  random.seed(bytes[archive::kKeyFileSeedOffset]);
  for (size_t i = archive::kKeyFileRegionStart; i < archive::kKeyFileRegionEnd; ++i)
    bytes[i] ^= static_cast<uint8_t>(random.next() >> archive::kKeyFileShift);

  const int length = bytes[archive::kKeyFileKeyLengthOffset];
  const size_t extensionIndex = bytes[archive::kKeyFileExtensionIndexOffset];
  if (length < 1 || length > archive::kKeyFileMaxKeyLength || extensionIndex >= std::size(archive::kArchiveExtensions) ||
      bytes[archive::kKeyFileMarkerOffset] != archive::kKeyFileMarker)
    return {};
  const size_t step = archive::kKeyFileSpan / static_cast<size_t>(length);
  std::string key;
  for (int i = 0; i < length; ++i) {
    const uint8_t c = bytes[archive::kKeyFileFirstChar + static_cast<size_t>(i) * step];
    // The key string is handed on as a zero-terminated text, so a zero
    // ends it; the archives were written with the same shortened key.
    if (c == 0) break;
    key += static_cast<char>(c);
  }
  archiveExtension = archive::kArchiveExtensions[extensionIndex];
  return key;
}

int probeGameArchive(const std::string& archivePath) {
  // An archive that is a link out of the game folder counts as absent.
  const int32_t file = staysInsideGameFolder(archivePath) ? kitPlatformFileOpen(archivePath) : -1;
  if (file >= 0) {
    uint8_t header[archive::kHeaderBytes] = {};
    const int64_t read = kitPlatformFileRead(header, 1, sizeof header, file);
    kitPlatformFileClose(file);
    // Too short to hold a header: whatever its first bytes, not an archive.
    if (read != static_cast<int64_t>(sizeof header)) return -2;
    const unsigned magic = header[0] | header[1] << 8;
    const unsigned version = header[2] | header[3] << 8;
    if (magic != archive::kMagic) return -2;
    if (version != archive::kVersion) return 9;
    const unsigned variant = header[46] | header[47] << 8;
    for (int i = 0; i < 3; ++i)
      if (variant == static_cast<unsigned>(archive::kVariants[i])) return 10 + i;
    return -3;
  }
  // Only a dot in the last component starts an extension: a dotted folder
  // above (My.Games/Data.kova) must not cut the path.
  const size_t slash = archivePath.find_last_of("/\\");
  const size_t dot = archivePath.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string folder = hasExtension ? archivePath.substr(0, dot) : archivePath;
  return kitIsFolder(folder) ? 0 : -1;
}

std::string variantKeyString(int probeResult) {
  if (probeResult == 10 || probeResult == 11) return archive::kVariantKeyStrings[probeResult - 10];
  if (probeResult != 12) return {};
  CrtRandom random;
  random.seed(archive::kDrawnVariantKeySeed);
  std::string key;
  for (size_t i = 0; i < archive::kVariantKeyLengths[2]; ++i)
    key += static_cast<char>(archive::kDrawnVariantKeyFirstChar + random.next() % archive::kDrawnVariantKeyCharCount);
  return key;
}
