#pragma once
// The lock-free side of the handle table: slots indexed by handle that
// lookups read without taking the table's lock (a draw call looks its graph
// up every time, and the lock cost more than drawing a small chip).
//
// Writers (fill, empty) hold the table's lock. A slot carries its handle
// and type and is read like a sequence lock: they must be the ones asked
// for both before and after the object is read, so a reader never takes
// the object of a slot being refilled. The orderings sit on the atomic
// loads and stores themselves, never in fences, so the thread check sees
// them.
// Slots live in pages of 4096 handles; a page whose handles have all
// been released goes back to a free list for a later range and is never
// given back to the system, so a reader holding a stale page pointer still
// reads valid memory (and finds another handle there).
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
    // Negative handles fall in the directory's upper half, which no handle
    // ever fills, and no slot holds handle 0: no test for either.
    const uint32_t h = static_cast<uint32_t>(handle);
    Page* page = entry(h >> kPageBits).load(std::memory_order_acquire);
    if (!page) return nullptr;
    Slot& s = page->slots[h & kSlotMask];
    const uint64_t key = keyOf(handle, type);
    if (keyWord(s).load(std::memory_order_acquire) != key) return nullptr;
    // Acquire on the object word keeps the second key load after it and,
    // when it reads the object of a refill, makes the refill's clearing of
    // the key visible to that load; the fill's release store pairs with
    // it. No fences: ThreadSanitizer follows orderings on the atomics only;
    // on x86-64 this compiles to the same plain loads as a fence did.
    KitObject* object = objectWord(s).load(std::memory_order_acquire);
    if (keyWord(s).load(std::memory_order_relaxed) != key) return nullptr;
    return object;
  }

 private:
  static constexpr int kPageBits = 12;
  static constexpr uint32_t kSlotMask = (1u << kPageBits) - 1;
  static constexpr uint32_t kPages = uint32_t{1} << (32 - kPageBits);
  // A handle and its type in one word, so one comparison checks both; 0
  // while the slot is empty (types start at 1).
  static constexpr uint64_t keyOf(int32_t handle, int type) {
    return static_cast<uint32_t>(handle) | uint64_t{static_cast<uint32_t>(type)} << 32;
  }
  // Plain words reached through atomic_ref, so a page is plain data: it
  // comes zeroed from the system (every slot empty) and only the parts of
  // it that handles reach are ever touched (`new` would write all its
  // slots at once: sixteen fresh pages before the first frame).
  struct Slot {
    uint64_t key;
    KitObject* object;
  };
  struct Page {
    int live;
    Page* nextFree;
    Slot slots[1 << kPageBits];
  };
  static std::atomic_ref<uint64_t> keyWord(Slot& s) { return std::atomic_ref<uint64_t>(s.key); }
  static std::atomic_ref<KitObject*> objectWord(Slot& s) { return std::atomic_ref<KitObject*>(s.object); }
  static Page* newPage();
  // Plain pointers reached through atomic_ref: an array of a million
  // std::atomic costs a compiler a constructor call each to prove the table
  // constant, past some compilers' step limits; zeroing plain pointers is
  // one step.
  std::atomic_ref<Page*> entry(uint32_t index) const { return std::atomic_ref<Page*>(directory_[index]); }
  mutable Page* directory_[kPages]{};  // zeroed pages of the system, touched as handles grow
  Page* free_ = nullptr;                    // pages whose handles are all gone
};

// The process's slots, filled and emptied by the handle table (handles.h).
extern KitHandleSlots kitHandleSlotTable;
