#pragma once
// The lock-free side of the handle table: slots indexed by handle that
// lookups read without taking the table's lock (a draw call looks its graph
// up every time, and the lock cost more than drawing a small chip).
//
// Writers (fill, empty) hold the table's lock. A slot carries its handle
// and is read like a sequence lock: the handle before and after the type
// and object must both be the one asked for, so a reader never takes the
// object of a slot being refilled. Slots live in pages of 4096 handles;
// a page whose handles have all been released goes back to a free list
// for a later range and is never given back to the system, so a reader
// holding a stale page pointer still reads valid memory (and finds
// another handle there).
//
// The table is one object initialised at compile time and never torn down,
// so a lookup needs no guard and objects released at exit still find it.

#include <atomic>
#include <cstdint>

struct KitObject;

class KitHandleSlots {
 public:
  constexpr KitHandleSlots() = default;

  // nextHandle: the table's next handle, so the page still being handed
  // out is kept even when all its handles are gone.
  void fill(int32_t handle, int type, KitObject* object);
  void empty(int32_t handle, int32_t nextHandle);
  __attribute__((always_inline)) KitObject* find(int32_t handle, int type) const {
    if (handle <= 0) return nullptr;
    const Page* page = directory_[handle >> kPageBits].load(std::memory_order_acquire);
    if (!page) return nullptr;
    const Slot& s = page->slots[handle & kSlotMask];
    if (s.handle.load(std::memory_order_acquire) != handle) return nullptr;
    const int type_ = s.type.load(std::memory_order_relaxed);
    KitObject* object = s.object.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (s.handle.load(std::memory_order_relaxed) != handle || type_ != type) return nullptr;
    return object;
  }

 private:
  static constexpr int kPageBits = 12;
  static constexpr int32_t kSlotMask = (1 << kPageBits) - 1;
  static constexpr int kPages = 1 << (31 - kPageBits);
  struct Slot {
    std::atomic<int32_t> handle{0};
    std::atomic<int> type{0};
    std::atomic<KitObject*> object{nullptr};
  };
  struct Page {
    Slot slots[1 << kPageBits];
    int live = 0;
    Page* nextFree = nullptr;
  };
  std::atomic<Page*> directory_[kPages]{};  // zeroed pages of the system, touched as handles grow
  Page* free_ = nullptr;                    // pages whose handles are all gone
};

// The process's slots, filled and emptied by the handle table (handles.h).
extern KitHandleSlots kitHandleSlotTable;
