#include "platform/handle_slots.h"

#include <sys/mman.h>

#include <new>

constinit KitHandleSlots kitHandleSlotTable;

KitHandleSlots::Page* KitHandleSlots::newPage() {
  void* memory = ::mmap(nullptr, sizeof(Page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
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
  keyWord(s).store(0, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  objectWord(s).store(object, std::memory_order_relaxed);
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
