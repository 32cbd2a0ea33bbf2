// The variables' section of a save file.

#include <algorithm>

#include "core/random.h"
#include "data/common_events.h"
#include "data/data_file_buffer.h"
#include "core/embedded_blocks.h"
#include "state/save_buffer.h"
#include "state/variable_store.h"

namespace {

// Format versions from which texts carry 32-bit lengths, and from which
// their embedded blocks have the current headers.
constexpr int16_t kText32Version = 111;
constexpr int16_t kVariableBlocksVersion = 125;
constexpr int32_t kMaxVariableSets = 9999;
constexpr int32_t kMaxCommonLists = 10000;
constexpr size_t kSavedCommonSelfSlots = 100;
constexpr size_t kSavedCommonSelfTexts = 5;

int32_t count32(size_t size) { return static_cast<int32_t>(std::min<size_t>(size, 0x7FFFFFFF)); }

bool readSavedText(std::string& text) {
  std::string read;
  const bool ok = saveBuffer.version >= kText32Version ? saveReadText32(read) : saveReadText16(read);
  if (!ok) return false;
  text = saveBuffer.version < kVariableBlocksVersion ? upgradeEmbeddedBlocks(read) : std::move(read);
  return true;
}

// Whether count four-byte values are left to read.
bool fitsInts(size_t count) {
  const int64_t held = std::min<int64_t>(saveBuffer.size, static_cast<int64_t>(saveBuffer.data.size()));
  return saveBuffer.position >= 0 && count <= static_cast<size_t>(std::max<int64_t>(0, held - saveBuffer.position)) / 4;
}

// Reads count little-endian values that fitsInts allowed into out, all at
// once: a save holds tens of thousands of them.
void readIntsInto(int32_t* out, size_t count) {
  decodeInt32s(saveBuffer.data.data() + saveBuffer.position, out, count);
  saveBuffer.position += static_cast<int32_t>(count * 4);
  if (count > 0) saveBuffer.itemWidth = 4;
}

bool readIntList(std::vector<int32_t>& list, size_t count) {
  if (!fitsInts(count)) {
    saveBuffer.overrun = 1;
    return false;
  }
  // Every value takes four bytes: a count the buffer cannot hold is a
  // short buffer, found before anything is allocated.
  list.resize(count);
  readIntsInto(list.data(), count);
  return true;
}

// Lists of common-event self values: the saved ones, and for common events
// added since the save, fresh lists of `freshSize`.
template <typename T>
bool readCommonLists(std::vector<std::vector<T>>& lists, size_t freshSize, bool (*readValue)(T&)) {
  int32_t saved = 0;
  if (!saveReadInt32(saved)) return false;
  if (saved < 0 || saved > kMaxCommonLists) return false;
  const size_t have = commonEvents.size();
  if (static_cast<size_t>(saved) >= have) {
    lists.resize(static_cast<size_t>(saved));
  } else {
    lists.resize(have);
    for (size_t i = static_cast<size_t>(saved); i < have; ++i) lists[i].resize(freshSize);
  }
  for (size_t i = 0; i < static_cast<size_t>(saved); ++i) {
    uint8_t count = 0;
    if (!saveReadByte(count)) return false;
    lists[i].resize(count);
    for (auto& value : lists[i]) {
      if (!readValue(value)) return false;
    }
  }
  return true;
}

bool readSavedInt(int32_t& value) { return saveReadInt32(value); }

}  // namespace

void writeVariableStore(const VariableStore& store) {
  saveWriteInt32(static_cast<int32_t>(nextRandom(1)));

  saveWriteInt32(count32(store.mapSelfVariables.size()));
  for (const auto& events : store.mapSelfVariables) {
    saveWriteInt32(count32(events.size()));
    for (const auto& slots : events) {
      const auto n = static_cast<uint8_t>(slots.size());
      saveWriteByte(n);
      for (size_t i = 0; i < n; ++i) saveWriteInt32(slots[i]);
    }
  }

  saveWriteInt32(count32(store.variableSets.size()));
  for (const auto& set : store.variableSets) {
    saveWriteInt32(count32(set.size()));
    for (int32_t value : set) saveWriteInt32(value);
  }

  saveWriteInt32(count32(store.stringVariables.size()));
  for (const auto& text : store.stringVariables) saveWriteText32(text);

  saveWriteInt32(count32(store.commonSelfInts.size()));
  for (const auto& slots : store.commonSelfInts) {
    const auto k = static_cast<uint8_t>(slots.size());
    saveWriteByte(k);
    for (size_t i = 0; i < k; ++i) saveWriteInt32(slots[i]);
  }

  saveWriteInt32(count32(store.commonSelfStrings.size()));
  for (const auto& texts : store.commonSelfStrings) {
    const auto k = static_cast<uint8_t>(texts.size());
    saveWriteByte(k);
    for (size_t i = 0; i < k; ++i) saveWriteText32(texts[i]);
  }
}

bool takeVariableStore(VariableStore& store, VariableStore&& staged, int32_t end) {
  noteVariableStorageChange();
  int32_t randomState = 0;
  if (!saveReadInt32(randomState) || end < saveBuffer.position || end > saveBuffer.size) return false;
  nextRandom(2, static_cast<uint32_t>(randomState));
  store = std::move(staged);
  saveBuffer.position = end;
  return true;
}

bool readVariableStore(VariableStore& store, bool live) {
  noteVariableStorageChange();
  // The texts read, or as far as a damaged section got, count from here.
  struct Recount {
    VariableStore& store;
    ~Recount() { store.heldTextBytes = countHeldTextBytes(store); }
  } recount{store};
  int32_t randomState = 0;
  if (!saveReadInt32(randomState)) return false;
  if (live) nextRandom(2, static_cast<uint32_t>(randomState));

  int32_t maps = 0;
  if (!saveReadInt32(maps) || maps < 0) return false;
  // Each map takes at least its four-byte count.
  if (static_cast<int64_t>(maps) * 4 > saveBuffer.size - saveBuffer.position) {
    saveBuffer.overrun = 1;
    return false;
  }
  store.mapSelfVariables.resize(static_cast<size_t>(maps));
  for (auto& events : store.mapSelfVariables) {
    int32_t eventCount = 0;
    if (!saveReadInt32(eventCount) || eventCount < 0) return false;
    if (eventCount > saveBuffer.size - saveBuffer.position) {
      saveBuffer.overrun = 1;
      return false;
    }
    events.resize(static_cast<size_t>(eventCount));
    for (auto& slots : events) {
      uint8_t n = 0;
      if (!saveReadByte(n) || !readIntList(slots, n)) return false;
    }
  }

  int32_t sets = 0;
  if (!saveReadInt32(sets) || sets < 0 || sets > kMaxVariableSets) return false;
  store.variableSets.resize(static_cast<size_t>(sets));
  for (auto& set : store.variableSets) {
    int32_t count = 0;
    if (!saveReadInt32(count) || count < 0) return false;
    const auto saved = static_cast<size_t>(count);
    if (!fitsInts(saved)) {
      saveBuffer.overrun = 1;
      return false;
    }
    // A set keeps its length when the game has made it longer since.
    if (set.size() < saved) set.resize(saved);
    readIntsInto(set.data(), saved);
    std::fill(set.begin() + static_cast<std::ptrdiff_t>(saved), set.end(), 0);
  }

  int32_t texts = 0;
  if (!saveReadInt32(texts) || texts < 0) return false;
  // Each text takes at least its length field.
  if (texts > saveBuffer.size - saveBuffer.position) {
    saveBuffer.overrun = 1;
    return false;
  }
  if (store.stringVariables.size() < static_cast<size_t>(texts)) store.stringVariables.resize(static_cast<size_t>(texts));
  for (size_t i = 0; i < static_cast<size_t>(texts); ++i) {
    if (!readSavedText(store.stringVariables[i])) return false;
  }
  // Emptied with their memory: the bound counts what texts hold.
  for (size_t i = static_cast<size_t>(texts); i < store.stringVariables.size(); ++i) std::string().swap(store.stringVariables[i]);

  if (!readCommonLists<int32_t>(store.commonSelfInts, kSavedCommonSelfSlots, readSavedInt)) return false;
  if (!readCommonLists<std::string>(store.commonSelfStrings, kSavedCommonSelfTexts, readSavedText)) return false;
  return true;
}
