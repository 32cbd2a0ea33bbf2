#include "platform/display_library_errors.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/log.h"
#include "platform/shared_library.h"

namespace {

// The client library's printer and the call that replaces it, found at
// run time: the program is not linked with the library.
using WaylandLogPrinter = void (*)(const char* format, va_list arguments);
using WaylandSetLogPrinter = void (*)(WaylandLogPrinter printer);

void logWaylandComplaint(const char* format, va_list arguments) {
  char text[512];
  const int length = std::vsnprintf(text, sizeof text, format, arguments);
  if (length <= 0) return;
  std::string line = std::string("kit: wayland: ") + text;
  if (line.back() != '\n') line += '\n';
  kitLogAdd(line);
}

}  // namespace

void kitQuietDisplayLibraryErrors(void* windowingLibrary) {
  // A build of the windowing library without Wayland has nothing to quiet.
  void* setter = kitSharedLibrarySymbol(windowingLibrary, "wl_log_set_handler_client");
  if (setter != nullptr) reinterpret_cast<WaylandSetLogPrinter>(setter)(logWaylandComplaint);
}
