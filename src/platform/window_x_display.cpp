// Built on its own, outside the unity batches: the system window header
// brings in the X library's, whose macros (None, Status, Bool, ...) would
// clash with the names of the files batched with it.
#include "platform/window_x_display.h"

#include <SDL_syswm.h>

void* kitXDisplayOfWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}
