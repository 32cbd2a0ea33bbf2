#include "core/out_of_memory.h"

#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <new>

#include "core/error_report.h"
#include "core/globals.h"
#include "i18n/translate.h"

std::string outOfMemoryMessage() { return translateUtf8(u"メモリが不足しました。ゲームを終了します"); }

void logRunEndMessage(std::string (*message)(), const char* shortText) noexcept {
  try {
    const std::string text = message();
    std::fprintf(stderr, "%s\n", text.c_str());
    if (!exeFolder.empty()) appendErrorLog(text);
  } catch (...) {
    // Not even the message fits: the status alone tells the kind.
    std::fprintf(stderr, "%s\n", shortText);
  }
}

void logOutOfMemory() noexcept { logRunEndMessage(outOfMemoryMessage, "Out of memory."); }

namespace {

// Enough for the report, the releases and the threads that end the run.
constexpr size_t kReserveBytes = size_t{32} << 20;

std::atomic<void*> roomForTheEnd{nullptr};

void letReserveGo() noexcept {
  if (void* block = roomForTheEnd.exchange(nullptr)) ::munmap(block, kReserveBytes);
}

// Any thread's failing allocation lets the room go; the allocation fails
// all the same, so the command that asked for it is refused as before.
void onAllocationFailure() {
  letReserveGo();
  throw std::bad_alloc();
}

}  // namespace

void holdOutOfMemoryReserve() noexcept {
  static const bool handlerInstalled = [] {
    std::set_new_handler(onAllocationFailure);
    return true;
  }();
  (void)handlerInstalled;
  if (roomForTheEnd.load(std::memory_order_relaxed)) return;
  // Address space without memory behind it: never touched, never counted
  // as memory the process holds.
  void* block = ::mmap(nullptr, kReserveBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (block == MAP_FAILED) return;
  void* none = nullptr;
  if (!roomForTheEnd.compare_exchange_strong(none, block)) ::munmap(block, kReserveBytes);
}

void releaseOutOfMemoryReserve() noexcept { letReserveGo(); }

bool outOfMemoryReserveHeld() noexcept { return roomForTheEnd.load() != nullptr; }
