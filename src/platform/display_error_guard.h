#pragma once
// The X library ends the whole process at the first error a display reports
// unless a handler of the program's own takes it. While the window and its
// renderer are made, a graphics driver that could not load (for want of
// memory, say) still sends its requests, and the display refuses them: the
// start then ended with the library's own complaint and status 1, in place
// of the window's fallback and a line of the player's own. For that stretch
// a guard takes the errors itself and keeps them; the handlers it found are
// put back when it ends.
//
// The X library is loaded by the windowing library, not linked into the
// program: where it is not loaded (a Wayland display, a start without a
// display), the guard does nothing.

#include <string>

// Places a handler of the program's own beneath the one the windowing
// library sets as it starts its video part: called before that start. The
// library puts back the handler it found there as it closes the display,
// and the refusals that close reads then meet this one, which keeps them
// while a guard is on and passes them on as before otherwise. Without it,
// a window that could not be made would leave the refusals of its requests
// to the X library's own handler as the library is ended.
void kitPlaceDisplayErrorHandler();

class KitDisplayErrorGuard {
 public:
  KitDisplayErrorGuard();
  ~KitDisplayErrorGuard();
  KitDisplayErrorGuard(const KitDisplayErrorGuard&) = delete;
  KitDisplayErrorGuard& operator=(const KitDisplayErrorGuard&) = delete;

  // Reads the display's answers to all that was sent while it guarded (a
  // round trip on `display`, the X library's Display of the connection the
  // requests went on; null where none is open any more, as after the
  // windowing library closed it, which reads them itself), then puts back
  // the handlers found, where its own are still there. A refusal read after
  // that would meet the handler put back, and the X library's own ends the
  // process. Later calls do nothing.
  void end(void* display);
  // Whether it took the errors (the X library is loaded).
  bool guarding() const { return guarding_; }
  // Errors the display reported while it guarded.
  int errors() const;
  // One of them said the display ran out of memory for a request.
  bool displayRanOutOfMemory() const;
  // The first error, for the log ("error 2 for request 150.3"), or empty.
  std::string firstError() const;

 private:
  bool guarding_ = false;
  void* previousHandler_ = nullptr;
  void* previousIoHandler_ = nullptr;
};
