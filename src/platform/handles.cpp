#include "platform/handles.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct Entry {
  KitHandleType type;
  std::unique_ptr<KitObject> object;
};

struct HandleTable {
  std::mutex lock;
  std::unordered_map<int32_t, Entry> entries;
  KitHandleSlots& slots = kitHandleSlotTable;
  int32_t nextHandle = 1;
  int nextCustomType = static_cast<int>(KitHandleType::Count) + 1;
};

// Never destroyed: objects with static lifetime (the sound manager among
// them) release handles from their destructors at exit.
HandleTable& table() {
  static HandleTable* instance = new HandleTable;
  return *instance;
}

}  // namespace

KitHandleType kitInitHandleType(const char*) {
  HandleTable& t = table();
  std::lock_guard guard(t.lock);
  return static_cast<KitHandleType>(t.nextCustomType++);
}

int32_t kitNewHandle(KitHandleType type, std::unique_ptr<KitObject> object) {
  if (!object) return -1;
  HandleTable& t = table();
  std::lock_guard guard(t.lock);
  // 2^31 - 1 handles in one run is far beyond any game; refusing is safer
  // than wrapping around into handles that might still be held somewhere.
  if (t.nextHandle == INT32_MAX) return -1;
  int32_t handle = t.nextHandle++;
  t.slots.fill(handle, static_cast<int>(type), object.get());
  t.entries.emplace(handle, Entry{type, std::move(object)});
  return handle;
}

int kitReleaseHandle(int32_t handle) {
  std::unique_ptr<KitObject> doomed;
  {
    HandleTable& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.entries.find(handle);
    if (it == t.entries.end()) return -1;
    t.slots.empty(handle, t.nextHandle);
    doomed = std::move(it->second.object);
    t.entries.erase(it);
  }
  // Destroyed outside the lock: an object may release handles it owns.
  doomed.reset();
  return 0;
}

KitHandleType kitHandleTypeOf(int32_t handle) {
  HandleTable& t = table();
  std::lock_guard guard(t.lock);
  auto it = t.entries.find(handle);
  return it == t.entries.end() ? KitHandleType::Count : it->second.type;
}

int kitCountHandles(KitHandleType type) {
  HandleTable& t = table();
  std::lock_guard guard(t.lock);
  int count = 0;
  for (const auto& [handle, entry] : t.entries) count += entry.type == type;
  return count;
}

int kitReleaseAllHandles(KitHandleType type) {
  std::vector<std::unique_ptr<KitObject>> doomed;
  {
    HandleTable& t = table();
    std::lock_guard guard(t.lock);
    for (auto it = t.entries.begin(); it != t.entries.end();) {
      if (it->second.type == type) {
        t.slots.empty(it->first, t.nextHandle);
        doomed.push_back(std::move(it->second.object));
        it = t.entries.erase(it);
      } else {
        ++it;
      }
    }
  }
  return static_cast<int>(doomed.size());
}

int kitTermHandleType(KitHandleType type) { return kitReleaseAllHandles(type); }
