#include "platform/handle_slots.h"

#include <new>

#include "platform/large_memory.h"

constinit KitHandleSlots kitHandleSlotTable;

KitHandleSlots::Page* KitHandleSlots::newPage() {
  void* memory = kitAllocZeroedPages(sizeof(Page));
  if (!memory) throw std::bad_alloc();
  return static_cast<Page*>(memory);
}

void KitHandleSlots::fill(int32_t handle, int type, KitObject* object) {
  std::atomic_ref<Page*> slotPage = entry(handle >> kPageBits);
  Page* page = slotPage.load(std::memory_order_relaxed);
  if (!page) {
    if (!free_) {
      page = newPage();
    } else {
      page = free_;
      free_ = page->nextFree;
    }
    slotPage.store(page, std::memory_order_release);
  }
  Slot& s = page->slots[handle & kSlotMask];
  // The key is cleared before the object changes: a reader that loads the
  // new object (acquire) then sees the key cleared or set anew, never the
  // old one, so it cannot pair an old key with a new object.
  keyWord(s).store(0, std::memory_order_relaxed);
  objectWord(s).store(object, std::memory_order_release);
  keyWord(s).store(keyOf(handle, type), std::memory_order_release);
  ++page->live;
}

void KitHandleSlots::empty(int32_t handle, int32_t nextHandle) {
  std::atomic_ref<Page*> slotPage = entry(handle >> kPageBits);
  Page* page = slotPage.load(std::memory_order_relaxed);
  if (!page) return;
  Slot& s = page->slots[handle & kSlotMask];
  keyWord(s).store(0, std::memory_order_release);
  objectWord(s).store(nullptr, std::memory_order_relaxed);
  if (--page->live == 0 && (handle >> kPageBits) != (nextHandle >> kPageBits)) {
    slotPage.store(nullptr, std::memory_order_release);
    page->nextFree = free_;
    free_ = page;
  }
}
