#include "platform/sound_library_errors.h"

// The library's error header wants va_list declared before it.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include <alsa/error.h>

#include "platform/shared_library.h"

namespace {

// Called through the address found at run time: the program is not linked
// with the library.
using AlsaSetErrorPrinter = decltype(&snd_lib_error_set_handler);

// Its complaints are dropped: the windowing library's own error, which
// the kit's log keeps in test play, already says why no device opened,
// and the sound library calls a replaced printer even for the probes it
// silences itself (some eighty lines a start).
void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The windowing library tries its sound drivers in turn unless one is
// named; one named otherwise never loads the sound library.
bool alsaMayBeTried() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver == nullptr || *driver == '\0' || std::strstr(driver, "alsa") != nullptr;
}

}  // namespace

void kitQuietSoundLibraryErrors(void* windowingLibrary) {
  // Most builds of the windowing library link the sound library, which is
  // then in place already; others load it as their sound part starts, and
  // then it is opened here first: a library opens once per process, so
  // theirs is this one.
  void* setter = kitSharedLibrarySymbol(windowingLibrary, "snd_lib_error_set_handler");
  if (setter == nullptr && alsaMayBeTried()) {
    std::string ignored;  // without it there is nothing to quiet
    setter = kitSharedLibrarySymbol(kitOpenSharedLibrary(KOVA_ASOUND_SONAME, ignored), "snd_lib_error_set_handler");
  }
  if (setter != nullptr) reinterpret_cast<AlsaSetErrorPrinter>(setter)(dropAlsaError);
}
