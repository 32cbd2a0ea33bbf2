#include "platform/display_error_guard.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

// The X library's error record, as it passes it to a handler (its header
// is left out: its macros would clash with the rest of a unity build).
struct XErrorRecord {
  int type;
  void* display;
  unsigned long resource;
  unsigned long serial;
  unsigned char error_code;
  unsigned char request_code;
  unsigned char minor_code;
};
struct XDisplay;
// The protocol's error for a request the server had no memory for.
constexpr unsigned char kXBadAlloc = 11;

using ErrorHandler = int (*)(XDisplay*, XErrorRecord*);
using IoErrorHandler = int (*)(XDisplay*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using Sync = int (*)(XDisplay*, int);

// The handlers belong to the process, as the X library's own do.
std::atomic<int> errorsSeen{0};
std::atomic<bool> outOfMemorySeen{false};
std::atomic<int> firstErrorCode{0};
std::atomic<int> firstRequest{0};
std::atomic<int> firstMinor{0};

extern "C" int keepError(XDisplay*, XErrorRecord* error) {
  if (errorsSeen.fetch_add(1) == 0) {
    firstErrorCode.store(error->error_code);
    firstRequest.store(error->request_code);
    firstMinor.store(error->minor_code);
  }
  if (error->error_code == kXBadAlloc) outOfMemorySeen.store(true);
  return 0;
}

// Beneath the windowing library's own handler (see
// kitPlaceDisplayErrorHandler): keeps what a guard is there for, and passes
// the rest on to the handler it found.
std::atomic<bool> guardOn{false};
std::atomic<ErrorHandler> foundBeneath{nullptr};

extern "C" int keepWhileGuardedElsePassOn(XDisplay* display, XErrorRecord* error) {
  if (guardOn.load()) return keepError(display, error);
  const ErrorHandler found = foundBeneath.load();
  return found ? found(display, error) : 0;
}

// A lost connection cannot be gone on from: the X library ends the process
// once this returns. The line says where; the end is left to the library.
extern "C" int sayConnectionLost(XDisplay*) {
  static const char line[] = "kit: the display closed the connection while the window was made\n";
  [[maybe_unused]] const ssize_t written = ::write(2, line, sizeof line - 1);
  return 0;
}

// The X library, only if the windowing library has loaded it already.
void* loadedXLibrary() {
  for (const char* name : {"libX11.so.6", "libX11.so"})
    if (void* library = ::dlopen(name, RTLD_LAZY | RTLD_NOLOAD)) return library;
  return nullptr;
}

template <typename Function>
Function symbol(void* library, const char* name) {
  return reinterpret_cast<Function>(::dlsym(library, name));
}

}  // namespace

void kitPlaceDisplayErrorHandler() {
  void* library = loadedXLibrary();
  if (library == nullptr) return;
  const auto setHandler = symbol<SetErrorHandler>(library, "XSetErrorHandler");
  ::dlclose(library);
  if (setHandler == nullptr) return;
  const ErrorHandler found = setHandler(keepWhileGuardedElsePassOn);
  // Placed once: a second call would find its own handler.
  if (found != keepWhileGuardedElsePassOn) foundBeneath.store(found);
}

KitDisplayErrorGuard::KitDisplayErrorGuard() {
  errorsSeen.store(0);
  outOfMemorySeen.store(false);
  void* library = loadedXLibrary();
  if (library == nullptr) return;
  const auto setHandler = symbol<SetErrorHandler>(library, "XSetErrorHandler");
  const auto setIoHandler = symbol<SetIoErrorHandler>(library, "XSetIOErrorHandler");
  // The reference NOLOAD took is let go at once: the windowing library
  // keeps the X library loaded for as long as the process runs.
  ::dlclose(library);
  if (setHandler == nullptr || setIoHandler == nullptr) return;
  guardOn.store(true);
  previousHandler_ = reinterpret_cast<void*>(setHandler(keepError));
  previousIoHandler_ = reinterpret_cast<void*>(setIoHandler(sayConnectionLost));
  guarding_ = true;
}

KitDisplayErrorGuard::~KitDisplayErrorGuard() { end(nullptr); }

void KitDisplayErrorGuard::end(void* display) {
  if (!guarding_) return;
  guarding_ = false;
  void* library = loadedXLibrary();
  if (library == nullptr) {
    guardOn.store(false);
    return;
  }
  const auto setHandler = symbol<SetErrorHandler>(library, "XSetErrorHandler");
  const auto setIoHandler = symbol<SetIoErrorHandler>(library, "XSetIOErrorHandler");
  const auto sync = symbol<Sync>(library, "XSync");
  ::dlclose(library);
  if (display && sync) sync(static_cast<XDisplay*>(display), 0);
  guardOn.store(false);
  // Only its own handlers are taken back: one the windowing library put in
  // their place meanwhile (as it closed the display) stays.
  if (setHandler) {
    const ErrorHandler current = setHandler(reinterpret_cast<ErrorHandler>(previousHandler_));
    if (current != keepError) setHandler(current);
  }
  if (setIoHandler) {
    const IoErrorHandler current = setIoHandler(reinterpret_cast<IoErrorHandler>(previousIoHandler_));
    if (current != sayConnectionLost) setIoHandler(current);
  }
}

int KitDisplayErrorGuard::errors() const { return errorsSeen.load(); }

bool KitDisplayErrorGuard::displayRanOutOfMemory() const { return outOfMemorySeen.load(); }

std::string KitDisplayErrorGuard::firstError() const {
  if (errorsSeen.load() == 0) return {};
  return "error " + std::to_string(firstErrorCode.load()) + " for request " + std::to_string(firstRequest.load()) +
         "." + std::to_string(firstMinor.load());
}
