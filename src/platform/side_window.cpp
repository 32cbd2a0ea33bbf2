/*
 * Keeps one optional utility window in a single static SideWindow and lets the main window's event
 * pump feed it. kitSideWindowHandleEvent claims events whose window id matches the side window and
 * only queues them (left-button clicks, releases, drags, wheel notches, the close box).
 * kitSideWindowRunHandlers later drains that queue into the handler table given at open.
 * kitShowGraphInSideWindow copies a graph's pixels into a streaming texture drawn by a software
 * renderer. Opening resets the queue and handlers, and closing wipes the whole state, so nothing
 * queued outlives the window.
 */
#include "platform/side_window.h"

#include <SDL.h>

#include <vector>

#include "platform/log.h"
#include "platform/pixels.h"
#include "platform/side_window_sink.h"

namespace {

enum class SideInput { Click, Release, Drag, Wheel };

struct SideInputEvent {
  SideInput kind;
  int x = 0, y = 0;
};

struct SideWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  KitSideWindowHandlers handlers;
  bool closePending = false;
  std::vector<SideInputEvent> inputPending;
};

// The one side window's state, made on first use; every function here works on this single
// instance.
SideWindow& side() {
  static SideWindow s;
  return s;
}

// SDL reports no driver before its video is started, and the dummy and offscreen drivers have
// nothing to show a window on, so all three count as no display.
bool noDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return !driver || SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0;
}

SDL_Window* mainSdlWindow() { return reinterpret_cast<SDL_Window*>(kitGetMainWindow()); }

}  // namespace

int kitOpenSideWindow(const std::string& utf8Title, int x, int y, int width, int height,
                      const KitSideWindowHandlers& handlers) {
  // Closing first means a second open replaces the window and drops events still queued for the
  // old one.
  kitCloseSideWindow();
  if (!kitIsInitialised() || noDisplay() || width <= 0 || height <= 0) return -1;
  SideWindow& s = side();
  s.window = SDL_CreateWindow(utf8Title.c_str(), x, y, width, height,
                              SDL_WINDOW_SHOWN | SDL_WINDOW_UTILITY | SDL_WINDOW_SKIP_TASKBAR);
  if (!s.window) {
    kitLogAdd(std::string("kit: no side window: ") + SDL_GetError() + "\n");
    return -1;
  }
  s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  s.handlers = handlers;
  s.closePending = false;
  s.inputPending.clear();
  // Raising the main window after the new one is shown gives the focus back to it, as the header
  // promises.
  if (SDL_Window* main = mainSdlWindow()) SDL_RaiseWindow(main);
  return 0;
}

int kitCloseSideWindow() {
  SideWindow& s = side();
  // The texture is made from the renderer and the renderer from the window, so they are destroyed
  // in the reverse order of creation.
  if (s.texture) SDL_DestroyTexture(s.texture);
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.window) SDL_DestroyWindow(s.window);
  // Resetting to a fresh SideWindow also drops the handlers, the pending input and the texture
  // sizes, so the next open starts empty.
  s = SideWindow{};
  return 0;
}

int kitIsSideWindowOpen() { return side().window ? 1 : 0; }

int kitShowGraphInSideWindow(int32_t graph) {
  SideWindow& s = side();
  KitView v;
  if (!s.renderer || !kitGraphView(graph, v)) return -1;
  // The texture is rebuilt only when the graph's size differs from the last one. On failure the
  // sizes go to 0, so the next call tries again.
  if (!s.texture || s.textureWidth != v.width || s.textureHeight != v.height) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, v.width, v.height);
    s.textureWidth = s.texture ? v.width : 0;
    s.textureHeight = s.texture ? v.height : 0;
    if (!s.texture) return -1;
  }
  // SDL_UpdateTexture takes the row pitch in bytes; the view's pitch is scaled by 4, the size of
  // one ARGB8888 pixel.
  SDL_UpdateTexture(s.texture, nullptr, v.base, v.pitch * 4);
  SDL_RenderClear(s.renderer);
  SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
  SDL_RenderPresent(s.renderer);
  return 0;
}

int kitGetMainWindowRect(KitDisplayBounds* rect) {
  SDL_Window* main = mainSdlWindow();
  if (!main || !rect) return -1;
  SDL_GetWindowPosition(main, &rect->x, &rect->y);
  SDL_GetWindowSize(main, &rect->width, &rect->height);
  return 0;
}

int kitGetMainWindowDisplayBounds(KitDisplayBounds* bounds) {
  SDL_Window* main = mainSdlWindow();
  if (!main || !bounds) return -1;
  int display = SDL_GetWindowDisplayIndex(main);
  // A window SDL cannot place on a display falls back to the first display.
  if (display < 0) display = 0;
  SDL_Rect r{};
  if (SDL_GetDisplayBounds(display, &r) != 0) return -1;
  *bounds = {r.x, r.y, r.w, r.h};
  return 0;
}

uint32_t kitSideWindowId() {
  SideWindow& s = side();
  return s.window ? SDL_GetWindowID(s.window) : 0;
}

// A true answer tells the pump the event is consumed. Nothing runs here: events are only queued,
// and handlers run later from kitSideWindowRunHandlers.
bool kitSideWindowHandleEvent(const SDL_Event& event) {
  const uint32_t id = kitSideWindowId();
  if (id == 0) return false;
  SideWindow& s = side();
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (event.window.windowID != id) return false;
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) s.closePending = true;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.windowID != id) return false;
      if (event.button.button == SDL_BUTTON_LEFT)
        s.inputPending.push_back({event.type == SDL_MOUSEBUTTONDOWN ? SideInput::Click : SideInput::Release,
                                  event.button.x, event.button.y});
      return true;
    case SDL_MOUSEMOTION:
      if (event.motion.windowID != id) return false;
      // Moves while the button is held collapse into one Drag: a Drag at the queue's end is
      // replaced. So Click, move, move leaves Click and one Drag at the last position, while a
      // Drag after another kind of event stays separate.
      if (event.motion.state & SDL_BUTTON_LMASK) {
        if (!s.inputPending.empty() && s.inputPending.back().kind == SideInput::Drag) s.inputPending.pop_back();
        s.inputPending.push_back({SideInput::Drag, event.motion.x, event.motion.y});
      }
      return true;
    case SDL_MOUSEWHEEL: {
      if (event.wheel.windowID != id) return false;
      // Flipped wheels report reversed values; multiplying by -1 turns a flipped y = -1 into +1,
      // the unflipped sense.
      const int flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
      if (event.wheel.x != 0 || event.wheel.y != 0)
        s.inputPending.push_back({SideInput::Wheel, event.wheel.x * flip, event.wheel.y * flip});
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Keys aimed at the side window are swallowed but queue nothing.
      return event.key.windowID == id;
    default:
      return false;
  }
}

void kitSideWindowRunHandlers() {
  SideWindow& s = side();
  // Handlers may close the window or pump again; work on copies.
  const KitSideWindowHandlers handlers = s.handlers;
  // Moving and then clearing leaves the live queue empty for events a handler's own pump adds;
  // those wait for the next run rather than joining this loop.
  const std::vector<SideInputEvent> input = std::move(s.inputPending);
  s.inputPending.clear();
  const bool close = s.closePending;
  s.closePending = false;
  for (const SideInputEvent& e : input) {
    // A handler may have closed the window: the rest is for no window.
    if (!kitIsSideWindowOpen()) break;
    switch (e.kind) {
      case SideInput::Click: if (handlers.clicked) handlers.clicked(e.x, e.y); break;
      case SideInput::Release: if (handlers.released) handlers.released(e.x, e.y); break;
      case SideInput::Drag: if (handlers.dragged) handlers.dragged(e.x, e.y); break;
      case SideInput::Wheel: if (handlers.wheel) handlers.wheel(e.x, e.y); break;
    }
  }
  // The close request comes after all input of the pump, and is reported even when an input
  // handler has already closed the window.
  if (close && handlers.closeRequested) handlers.closeRequested();
}
