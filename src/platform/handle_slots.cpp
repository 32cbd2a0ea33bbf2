#include "platform/handle_slots.h"

constinit KitHandleSlots kitHandleSlotTable;

void KitHandleSlots::fill(int32_t handle, int type, KitObject* object) {
  std::atomic_ref<Page*> slotPage = entry(handle >> kPageBits);
  Page* page = slotPage.load(std::memory_order_relaxed);
  if (!page) {
    if (!free_) {
      page = new Page;
    } else {
      page = free_;
      free_ = page->nextFree;
    }
    slotPage.store(page, std::memory_order_release);
  }
  Slot& s = page->slots[handle & kSlotMask];
  s.key.store(0, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  s.object.store(object, std::memory_order_relaxed);
  s.key.store(keyOf(handle, type), std::memory_order_release);
  ++page->live;
}

void KitHandleSlots::empty(int32_t handle, int32_t nextHandle) {
  std::atomic_ref<Page*> slotPage = entry(handle >> kPageBits);
  Page* page = slotPage.load(std::memory_order_relaxed);
  if (!page) return;
  Slot& s = page->slots[handle & kSlotMask];
  s.key.store(0, std::memory_order_release);
  s.object.store(nullptr, std::memory_order_relaxed);
  if (--page->live == 0 && (handle >> kPageBits) != (nextHandle >> kPageBits)) {
    slotPage.store(nullptr, std::memory_order_release);
    page->nextFree = free_;
    free_ = page;
  }
}
