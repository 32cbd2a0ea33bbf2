#include "state/variable_store.h"

#include "data/common_events.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "state/system_state.h"

VariableStore variableStore;

namespace {
constexpr int kCommonSelfSlots = 100;
constexpr int kCommonSelfTexts = 5;
constexpr int kVariableSetCount = 10;
// System Database type that gives the size of set 0; sets 1-9 follow it.
constexpr int kFirstSetSizeType = 14;
}  // namespace

VariableStore::VariableStore() { initVariableStore(*this); }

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
  if (store.commonSelfInts.size() < count) store.commonSelfInts.resize(count);
  if (store.commonSelfStrings.size() < count) store.commonSelfStrings.resize(count);
  for (size_t i = 0; i < count; ++i) {
    if (store.commonSelfInts[i].size() < kCommonSelfSlots) store.commonSelfInts[i].resize(kCommonSelfSlots, 0);
    if (store.commonSelfStrings[i].size() < kCommonSelfTexts) store.commonSelfStrings[i].resize(kCommonSelfTexts);
  }
}

void resetVariableStore(VariableStore& store) {
  store.mapOverride = -1;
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
