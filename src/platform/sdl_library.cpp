#include "platform/sdl_library.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/display_library_errors.h"
#include "platform/shared_library.h"
#include "platform/sound_library_errors.h"
#include "platform/spare_threads.h"

namespace {

struct SdlFunctions {
#define KOVA_SDL_POINTER(ret, name, params, args) decltype(&::name) name = nullptr;
  KOVA_SDL_FUNCTIONS(KOVA_SDL_POINTER)
  KOVA_SDL_FUNCTIONS_IF_LOADED(KOVA_SDL_POINTER)
#undef KOVA_SDL_POINTER
};

using LoadedSdl = LoadedLibrary<SdlFunctions>;

std::atomic<bool> sdlLoaded{false};

// Loaded once, by whichever thread asks first; a second asker waits for it.
const LoadedSdl& loadedSdl() {
  static const LoadedSdl loaded =
      kitLoadLibrary<SdlFunctions>(KOVA_SDL2_SONAME, [](void* handle, SdlFunctions& functions, std::string& why) {
        bool all = true;
#define KOVA_SDL_BIND(ret, name, params, args) KIT_BIND_FUNCTION(name)
        KOVA_SDL_FUNCTIONS(KOVA_SDL_BIND)
        KOVA_SDL_FUNCTIONS_IF_LOADED(KOVA_SDL_BIND)
#undef KOVA_SDL_BIND
        if (all) {
          kitQuietSoundLibraryErrors(handle);
          kitQuietDisplayLibraryErrors(handle);
        }
        return all;
      });
  if (loaded.ready) sdlLoaded.store(true, std::memory_order_release);
  return loaded;
}

// Every window, sound and input call goes through here: without the
// library the program cannot go on, as when the loader could not find it.
const SdlFunctions& sdl() {
  const LoadedSdl& loaded = loadedSdl();
  if (!loaded.ready) {
    std::fprintf(stderr, "%s\n", loaded.error.c_str());
    std::_Exit(127);
  }
  return loaded.functions;
}

// The work handed aside: queued until a thread takes it, then running.
// The library keeps no locks of its own around starting its parts, so
// nothing else may start one while it runs.
struct SdlAsideWork {
  std::mutex lock;
  std::condition_variable over;
  bool queued = false;
  bool running = false;
  void (*thenStart)() = nullptr;
};

// Never destroyed: the spare thread that ran the work may still be inside
// its last notify when the main thread, woken by it, ends the program.
SdlAsideWork& sdlAsideWork() {
  static SdlAsideWork& work = *new SdlAsideWork;
  return work;
}

// Runs the queued work on this thread, unless another took it first.
void runSdlAsideWork() {
  SdlAsideWork& work = sdlAsideWork();
  void (*thenStart)() = nullptr;
  {
    std::lock_guard<std::mutex> hold(work.lock);
    if (!work.queued) return;
    work.queued = false;
    work.running = true;
    thenStart = work.thenStart;
    work.thenStart = nullptr;
  }
  // Over however it ends: a load that runs out of memory throws, and the
  // end of the program waits for this work.
  struct Over {
    SdlAsideWork& work;
    ~Over() {
      {
        std::lock_guard<std::mutex> hold(work.lock);
        work.running = false;
      }
      work.over.notify_all();
    }
  } over{work};
  if (loadedSdl().ready && thenStart) thenStart();
}

}  // namespace

void kitStartSdlLoadAside(void (*thenStart)()) {
  if (kitSdlLoaded() && !thenStart) return;
  SdlAsideWork& work = sdlAsideWork();
  {
    std::lock_guard<std::mutex> hold(work.lock);
    if (work.queued || work.running) return;
    work.queued = true;
    work.thenStart = thenStart;
  }
  kitRunOnSpareThreads(runSdlAsideWork, 1);
}

void kitEndSdlAside() {
  SdlAsideWork& work = sdlAsideWork();
  std::unique_lock<std::mutex> hold(work.lock);
  work.queued = false;
  work.thenStart = nullptr;
  work.over.wait(hold, [&work] { return !work.running; });
}

void kitFinishSdlAside() {
  runSdlAsideWork();
  SdlAsideWork& work = sdlAsideWork();
  std::unique_lock<std::mutex> hold(work.lock);
  work.over.wait(hold, [&work] { return !work.running; });
}

bool kitSdlLoadRanOutOfMemory() {
  const LoadedSdl& loaded = loadedSdl();
  return !loaded.ready && kitLibraryLoadRanOutOfMemory(loaded.error);
}

const char* const kKitSdlFileName = KOVA_SDL2_SONAME;

bool kitSdlLoaded() { return sdlLoaded.load(std::memory_order_acquire); }

bool kitLoadSdl(std::string& error) {
  const LoadedSdl& loaded = loadedSdl();
  if (!loaded.ready) error = loaded.error;
  return loaded.ready;
}

extern "C" {

#define KOVA_SDL_STUB(ret, name, params, args) \
  ret name params { return sdl().name args; }
KOVA_SDL_FUNCTIONS(KOVA_SDL_STUB)
#undef KOVA_SDL_STUB

#define KOVA_SDL_STUB_IF_LOADED(ret, name, params, args) \
  ret name params {                                      \
    if (!kitSdlLoaded()) return ret();                   \
    return sdl().name args;                              \
  }
KOVA_SDL_FUNCTIONS_IF_LOADED(KOVA_SDL_STUB_IF_LOADED)
#undef KOVA_SDL_STUB_IF_LOADED

}  // extern "C"
