#pragma once
// The kit's handle table: every object the kit hands out (graphs, fonts,
// sounds, masks, files, ...) is named by a 32-bit handle.
//
// Rules the rest of the program relies on:
//  - a handle is never 0 and never negative; -1 means failure;
//  - handles are not reused within a run, so a stale handle can never reach
//    a newer object;
//  - kitReleaseHandle releases any handle, whatever its type.
// The table is guarded by a lock because the download worker and the file
// layer may open and release file handles off the main thread.

#include <cstdint>
#include <memory>

#include "platform/handle_slots.h"

// Base of every object that lives behind a handle. Releasing a handle
// destroys its object, so owned resources are freed by the destructor.
struct KitObject {
  virtual ~KitObject() = default;
};

enum class KitHandleType : int {
  Graph = 1,
  SoftImage,
  Font,
  Sound,
  Movie,
  Mask,
  File,
  TextInput,
  Lock,
  Custom,  // handle types registered by other layers (kitInitHandleType)
  Count
};

// Registers a handle type owned by another layer (the archive-aware file
// layer registers its file streams this way). Returns a type id usable with
// kitNewHandle; types are released in bulk by kitTermHandleType.
KitHandleType kitInitHandleType(const char* name);
// Releases every handle of a type; returns how many were released.
int kitTermHandleType(KitHandleType type);

// Stores an object and returns its new handle, or -1 for a null object.
int32_t kitNewHandle(KitHandleType type, std::unique_ptr<KitObject> object);

// Releases any handle. 0 on success, -1 for a stale, unknown or invalid one.
int kitReleaseHandle(int32_t handle);

// The object behind a handle when it is live and of the given type. Taken
// without the lock (see handle_slots.h): draws look their graph up on
// every call.
inline __attribute__((always_inline)) KitObject* kitHandleObject(int32_t handle, KitHandleType type) {
  return kitHandleSlotTable.find(handle, static_cast<int>(type));
}
template <class T>
inline __attribute__((always_inline)) T* kitHandleAs(int32_t handle, KitHandleType type) {
  return static_cast<T*>(kitHandleObject(handle, type));
}

// The type of a live handle, or KitHandleType::Count when it is not live.
KitHandleType kitHandleTypeOf(int32_t handle);

// Number of live handles of a type.
int kitCountHandles(KitHandleType type);
// Releases every live handle of a type; returns how many were released.
int kitReleaseAllHandles(KitHandleType type);
