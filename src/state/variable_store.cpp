#include "state/variable_store.h"

#include <algorithm>

#include "data/common_events.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "state/save_snapshot.h"
#include "state/system_state.h"

VariableStore variableStore;
uint32_t variableStorageGeneration = 0;

namespace {
constexpr int kCommonSelfSlots = 100;
constexpr int kCommonSelfTexts = 5;
constexpr int kVariableSetCount = 10;
// System Database type that gives the size of set 0; sets 1-9 follow it.
constexpr int kFirstSetSizeType = 14;
}  // namespace

VariableStore::VariableStore() { initVariableStore(*this); }

namespace {
int64_t heldTextLimit = kMaxHeldTextBytes;
}  // namespace

int64_t heldTextByteLimit() { return heldTextLimit; }

void setHeldTextByteLimit(int64_t bytes) { heldTextLimit = bytes > 0 ? bytes : kMaxHeldTextBytes; }

namespace {
// The room a string keeps inside itself before it takes memory of its own.
size_t localTextCapacity() { return std::string().capacity(); }
}  // namespace

int64_t heldBytesOfText(const std::string& text) {
  return static_cast<int64_t>(text.capacity() > localTextCapacity() ? text.capacity() : text.size());
}

namespace {
// A text that fits the buffer it replaces and fills at least half of it
// keeps that buffer: a variable rewritten with texts of much the same size
// allocates nothing. Any other text gets a buffer of just its size (a copy
// into a string that must grow would take a doubled one).
bool keepsTextBuffer(const std::string& target, size_t newSize) {
  const size_t capacity = target.capacity();
  return newSize <= capacity && (capacity <= localTextCapacity() || newSize >= capacity - newSize);
}
}  // namespace

int64_t heldBytesOnceStored(const std::string& target, size_t newSize) {
  if (keepsTextBuffer(target, newSize) && target.capacity() > localTextCapacity())
    return static_cast<int64_t>(target.capacity());
  return static_cast<int64_t>(newSize);
}

void storeHeldText(std::string& target, const std::string& text) {
  if (keepsTextBuffer(target, text.size())) {
    target = text;
    return;
  }
  // Built apart first: `text` may be `target` itself.
  std::string fresh(text.data(), text.size());
  target.swap(fresh);
}

int64_t countHeldTextBytes(const VariableStore& store) {
  int64_t bytes = 0;
  for (const std::string& text : store.stringVariables) bytes += heldBytesOfText(text);
  for (const auto& texts : store.commonSelfStrings)
    for (const std::string& text : texts) bytes += heldBytesOfText(text);
  return bytes;
}

bool VariableStore::makeTextRoom(size_t oldHeld, size_t newHeld) {
  const int64_t grown = static_cast<int64_t>(newHeld) - static_cast<int64_t>(oldHeld);
  // A cached save's texts change: the cache counts them again.
  if (this != &variableStore) noteCachedTextsChanged(saveManager);
  if (grown <= 0) {
    heldTextBytes = std::max<int64_t>(0, heldTextBytes + grown);
    return true;
  }
  // The live variables and every cached save's share one bound: texts
  // written into saves take memory as live ones do.
  const int64_t beside = textBytesBesideStore(*this, grown);
  if (heldTextBytes + grown + beside > heldTextLimit) {
    // Rare: a count gone stale (texts changed from outside) must not refuse.
    heldTextBytes = countHeldTextBytes(*this);
    if (heldTextBytes + grown + beside > heldTextLimit) {
      refusedWrites |= kHeldTextsRefused;
      return false;
    }
  }
  heldTextBytes = std::max<int64_t>(0, heldTextBytes + grown);
  return true;
}

void initVariableStore(VariableStore& store) {
  store.mapSelfVariables.clear();
  store.variableSets.clear();
  store.stringVariables.clear();
  store.commonSelfInts.clear();
  store.commonSelfStrings.clear();
  store.linkedSystemState = &systemState;
  resetVariableStore(store);
}

void growCommonSelfRows(VariableStore& store, size_t count) {
  // Cells bound by the speed-up pass point into these rows.
  if (store.commonSelfInts.size() < count) noteVariableStorageChange();
  if (store.commonSelfInts.size() < count) store.commonSelfInts.resize(count);
  if (store.commonSelfStrings.size() < count) store.commonSelfStrings.resize(count);
  for (size_t i = 0; i < count; ++i) {
    if (store.commonSelfInts[i].size() < kCommonSelfSlots) store.commonSelfInts[i].resize(kCommonSelfSlots, 0);
    if (store.commonSelfStrings[i].size() < kCommonSelfTexts) store.commonSelfStrings[i].resize(kCommonSelfTexts);
  }
}

void resetVariableStore(VariableStore& store) {
  noteVariableStorageChange();
  store.mapOverride = -1;
  store.heldTextBytes = 0;
  store.mapSelfVariables.clear();
  store.variableSets.clear();
  store.stringVariables.clear();
  store.commonSelfInts.assign(commonEvents.size(), std::vector<int32_t>(kCommonSelfSlots, 0));
  store.commonSelfStrings.assign(commonEvents.size(), std::vector<std::string>(kCommonSelfTexts));
  store.variableSets.assign(kVariableSetCount, {});
  if (systemDatabase.typeCount() > 15) {
    for (int set = 0; set < kVariableSetCount; ++set) {
      // A missing type or one without entries leaves its set empty.
      const int32_t count = getDatabaseDataCount(systemDatabase, kFirstSetSizeType + set);
      if (count > 0) store.variableSets[static_cast<size_t>(set)].assign(static_cast<size_t>(count), 0);
    }
  }
}
