#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/attention.h"
#include "platform/clock.h"
#include "platform/display_contact.h"
#include "platform/display_error_guard.h"
#include "platform/end_signals.h"
#include "platform/log.h"
#include "platform/screen_stores.h"
#include "platform/sdl_library.h"
#include "platform/sdl_event_sink.h"
#include "platform/side_window.h"
#include "platform/side_window_sink.h"
#include "platform/system.h"
#include "platform/sound_device.h"
#include "platform/text_input_sink.h"
#include "platform/wait_pump.h"
#include "platform/window_x_display.h"

KitScreenSize kitScreenSize;

namespace {

struct WindowSettings {
  int screenWidth = 640;
  int screenHeight = 480;
  int colourDepth = 32;
  int refreshRate = 60;
  bool windowed = true;
  int style = 7;
  double scale = 1.0;
  bool resizable = false;
  bool keepAspect = true;
  int fullScreenScaling = 0;
  int display = 0;
  int iconId = 0;
  std::string title = "Game";
  bool hardwareRendering = true;
  bool alwaysRun = false;
  int positionX = SDL_WINDOWPOS_CENTERED;
  int positionY = SDL_WINDOWPOS_CENTERED;
  // Recorded back-end choices.
  int stringEncoding = 0;
  int xaudio2 = 0;
  int directInput = 0;
  int graphCreateOption = 0;
  int oldVolumeCurve = 0;
  int direct3D11 = 1;
  int graphicsApi = 0;
  int paletteTextures = 0;
  int transparentColour = 0;
  int hookResultUsed = 1;
  uintptr_t dialogWindow = 0;
};

struct WindowState {
  WindowSettings settings;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  bool initialised = false;
  bool closed = false;          // kitProcessMessages reports -1 from now on
  bool closeRequested = false;  // the user or the system asked to close
  bool closingByKit = false;
  bool active = true;
  bool maximised = false;
  bool shown = false;  // the window manager showed or exposed the window
  int64_t presentedFrames = 0;
  int openedDisplay = 0;
  KitRestoreCallback restoreCallback = nullptr;
};

WindowState& windowState() {
  static WindowState s;
  return s;
}

// The display of a window opened where the user is looking.
constexpr int kDisplayUnderMouse = -1;

int displayUnderMouse() {
  std::vector<KitDisplayBounds> bounds;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r{};
    if (SDL_GetDisplayBounds(i, &r) == 0) bounds.push_back({r.x, r.y, r.w, r.h});
    else bounds.push_back({});
  }
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  return kitDisplayNearestPoint(x, y, bounds.data(), static_cast<int>(bounds.size()));
}

bool headless() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0);
}

void applyWindowSize() {
  WindowState& s = windowState();
  if (!s.window) return;
  int w = static_cast<int>(std::lround(s.settings.screenWidth * s.settings.scale));
  int h = static_cast<int>(std::lround(s.settings.screenHeight * s.settings.scale));
  SDL_SetWindowSize(s.window, w < 1 ? 1 : w, h < 1 ? 1 : h);
}

void destroyPresentation() {
  WindowState& s = windowState();
  if (s.texture) SDL_DestroyTexture(s.texture);
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  s.texture = nullptr;
  s.renderer = nullptr;
  s.textureWidth = s.textureHeight = 0;
}

// An accelerated renderer loads the display's graphics driver, which takes
// address space by the gigabyte: a software rasteriser its code generator,
// and a thread with a stack and an allocator arena for each core it may
// run on (its affinity, which `taskset` narrows). Under an
// address-space limit that leaves less room than that the driver fails part
// way, and some then crash rather than fail; the software renderer is used
// there from the start.
bool roomForAGraphicsDriver() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  const size_t cores = kitCoresThisProcessMayUse();
  const size_t roomWanted = (size_t{1} << 30) + cores * (size_t{128} << 20);
  // Read without allocating: memory may be short already.
  size_t pages = 0;
  if (const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC); statm >= 0) {
    char text[64] = {};
    const ssize_t length = ::read(statm, text, sizeof text - 1);
    ::close(statm);
    for (ssize_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i) pages = pages * 10 + static_cast<size_t>(text[i] - '0');
  }
  const size_t held = pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return limit.rlim_cur > held && limit.rlim_cur - held >= roomWanted;
}

// The renderer asked for, or else the software one. False when neither
// could be made.
bool createPresentation() {
  WindowState& s = windowState();
  if (!s.window || headless()) return true;
  if (s.settings.hardwareRendering && roomForAGraphicsDriver())
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
  if (!s.renderer) {
    // Drawn into the window's own pixels: without the hint the software
    // renderer draws through an accelerated one, and so loads the very
    // graphics driver it stands in for.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!s.renderer) kitLogAdd(std::string("kit: no renderer: ") + SDL_GetError() + "\n");
  return s.renderer != nullptr;
}

// Whether the windowing library's last error is memory that ran out.
bool libraryRanOutOfMemory() {
  const char* error = SDL_GetError();
  return error != nullptr && std::strstr(error, "Out of memory") != nullptr;
}

void handleWindowEvent(const SDL_WindowEvent& e) {
  WindowState& s = windowState();
  // Events of other windows (the side window's are taken before) never
  // close or refocus the game.
  if (s.window && e.windowID != SDL_GetWindowID(s.window)) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: s.active = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: s.active = false; break;
    case SDL_WINDOWEVENT_MAXIMIZED: s.maximised = true; break;
    case SDL_WINDOWEVENT_RESTORED: s.maximised = false; break;
    case SDL_WINDOWEVENT_CLOSE: s.closeRequested = true; break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED: s.shown = true; break;
    default: break;
  }
}

// A close of the game's window (or the library's quit), noted by a watch
// as the event is pushed: wherever it lands in the queue, and even when a
// queue that nothing empties during a long script drops it. The frame's
// pump still handles the event itself in its order.
std::atomic<bool> closeSeen{false};
std::atomic<Uint32> gameWindowId{0};

int noteClose(void*, SDL_Event* event) {
  const bool gameClosed = event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_CLOSE &&
                          (gameWindowId.load() == 0 || event->window.windowID == gameWindowId.load());
  if (event->type == SDL_QUIT || gameClosed) {
    closeSeen.store(true);
    kitRaiseAttention();
  }
  return 1;
}



}  // namespace

// ---- Settings.
int kitSetScreenMode(int width, int height, int colourDepth, int refreshRate) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return -1;
  WindowSettings& w = windowState().settings;
  w.screenWidth = width;
  w.screenHeight = height;
  kitScreenSize = {width, height};
  w.colourDepth = colourDepth;
  w.refreshRate = refreshRate;
  applyWindowSize();
  return 0;
}

int kitSetWindowMode(int windowed) {
  WindowState& s = windowState();
  s.settings.windowed = windowed != 0;
  if (s.window) {
    SDL_SetWindowFullscreen(s.window, s.settings.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    kitRunRestoreCallback();
  }
  return 0;
}

int kitSetWindowStyle(int style) {
  WindowState& s = windowState();
  s.settings.style = style;
  if (s.window) SDL_SetWindowBordered(s.window, style == 2 ? SDL_FALSE : SDL_TRUE);
  return 0;
}

int kitSetWindowScale(double rateX, double rateY) {
  if (!(rateX > 0.0) || rateX > 16.0) return -1;
  (void)rateY;  // the picture keeps its aspect: one rate serves both axes
  windowState().settings.scale = rateX;
  applyWindowSize();
  return 0;
}

double kitGetWindowScale() { return windowState().settings.scale; }

int kitSetWindowResizable(int resizable, int keepAspect) {
  WindowState& s = windowState();
  s.settings.resizable = resizable != 0;
  s.settings.keepAspect = keepAspect != 0;
  if (s.window) SDL_SetWindowResizable(s.window, s.settings.resizable ? SDL_TRUE : SDL_FALSE);
  return 0;
}

int kitSetFullScreenScaling(int mode) {
  windowState().settings.fullScreenScaling = mode;
  return 0;
}

int kitGetFullScreenScaling() { return windowState().settings.fullScreenScaling; }

int kitSelectDisplay(int displayIndex) {
  if (displayIndex < kDisplayUnderMouse) return -1;
  windowState().settings.display = displayIndex;
  return 0;
}

int kitGetWindowDisplay() { return windowState().openedDisplay; }

int kitDisplayNearestPoint(int x, int y, const KitDisplayBounds* displays, int count) {
  int best = 0;
  int64_t bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    const KitDisplayBounds& d = displays[i];
    // Distance from the point to the rectangle along each axis; 0 inside.
    auto gap = [](int p, int from, int size) -> int64_t {
      if (p < from) return int64_t{from} - p;
      if (p >= int64_t{from} + size) return int64_t{p} - (int64_t{from} + size) + 1;
      return 0;
    };
    const int64_t dx = gap(x, d.x, d.width), dy = gap(y, d.y, d.height);
    const int64_t distance = dx * dx + dy * dy;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

int kitSetWindowIcon(int resourceId) {
  windowState().settings.iconId = resourceId;
  return 0;
}

int kitSetWindowTitle(const std::string& utf8Title) {
  WindowState& s = windowState();
  s.settings.title = utf8Title;
  if (s.window) SDL_SetWindowTitle(s.window, utf8Title.c_str());
  return 0;
}

std::string kitGetWindowTitle() { return windowState().settings.title; }

int kitUseHardwareRendering(int enabled) {
  windowState().settings.hardwareRendering = enabled != 0;
  return 0;
}

int kitIsHardwareRendering() {
  WindowState& s = windowState();
  if (!s.renderer) return 0;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(s.renderer, &info) != 0) return 0;
  return (info.flags & SDL_RENDERER_ACCELERATED) ? 1 : 0;
}

int kitSetAlwaysRun(int enabled) {
  windowState().settings.alwaysRun = enabled != 0;
  return 0;
}
int kitGetAlwaysRun() { return windowState().settings.alwaysRun ? 1 : 0; }

int kitSetWindowPosition(int x, int y) {
  WindowState& s = windowState();
  s.settings.positionX = x;
  s.settings.positionY = y;
  if (s.window) SDL_SetWindowPosition(s.window, x, y);
  return 0;
}

int kitGetWindowPosition(int* x, int* y) {
  WindowState& s = windowState();
  int px = s.settings.positionX, py = s.settings.positionY;
  if (s.window) SDL_GetWindowPosition(s.window, &px, &py);
  if (x) *x = px;
  if (y) *y = py;
  return 0;
}

int kitSetStringEncoding(int codePage) { windowState().settings.stringEncoding = codePage; return 0; }
int kitUseXAudio2(int enabled) { windowState().settings.xaudio2 = enabled; return 0; }
int kitUseDirectInput(int enabled) { windowState().settings.directInput = enabled; return 0; }
int kitSetGraphCreateOption(int option) { windowState().settings.graphCreateOption = option; return 0; }
int kitUseOldVolumeCurve(int enabled) { windowState().settings.oldVolumeCurve = enabled != 0; return 0; }
int kitUseOldVolumeCurveSetting() { return windowState().settings.oldVolumeCurve; }
int kitAllowDirect3D11(int enabled) { windowState().settings.direct3D11 = enabled; return 0; }
int kitSelectGraphicsApi(int api) { windowState().settings.graphicsApi = api; return 0; }
int kitUsePaletteTextures(int enabled) { windowState().settings.paletteTextures = enabled; return 0; }
int kitUseTransparentColor(int enabled) { windowState().settings.transparentColour = enabled; return 0; }
int kitSetHookResultUsed(int used) { windowState().settings.hookResultUsed = used; return 0; }
int kitSetDialogWindow(uintptr_t window) { windowState().settings.dialogWindow = window; return 0; }

// ---- Start and end.
namespace {

// Set by the spare thread, read after kitFinishSdlAside has waited for it.
bool padsStartedAside = false;
bool soundStartedAside = false;

void startPads() {
  // The events part starts with the pads: the library's own signal
  // handlers must not come with it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Pads are optional: a machine without the subsystem still runs the game.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
}

}  // namespace

void kitStartInitAside() {
  if (windowState().initialised) return;
  kitStartSdlLoadAside([] {
    startPads();
    padsStartedAside = true;
    // Starting the sound part finds and tries the system's sound server,
    // which can take longer than the rest of kitInit.
    soundStartedAside = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  });
}

namespace {
std::string initFailure;

KitDisplayFault displayFault = KitDisplayFault::none;

// The first contact with the display, made before kitInit.
std::optional<KitDisplayAnswer> aheadAnswer;
KitDisplayConnection aheadConnection;

std::string namedDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return {};
}

// Why the windowing library found no display, or was not started on one,
// given the first contact's answer: none was named, the one named cannot be
// read, is not there, or would not take us.
KitDisplayFault faultOfNoDisplay(KitDisplayAnswer answer) {
  switch (answer) {
    case KitDisplayAnswer::silent: return KitDisplayFault::silent;
    case KitDisplayAnswer::hostNotFound: return KitDisplayFault::hostNotFound;
    case KitDisplayAnswer::hostUnanswered: return KitDisplayFault::hostUnanswered;
    case KitDisplayAnswer::unreadable: return KitDisplayFault::unreadable;
    case KitDisplayAnswer::refused: return KitDisplayFault::refused;
    case KitDisplayAnswer::keyFileHolds: return KitDisplayFault::keyFile;
    case KitDisplayAnswer::notAsked:
    case KitDisplayAnswer::answered: break;
  }
  if (namedDisplay().empty()) return KitDisplayFault::noneNamed;
  if (kitXDisplayNameUnread(std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"))) return KitDisplayFault::unreadable;
  return kitWaylandSocketMissing() ? KitDisplayFault::noWaylandSocket : KitDisplayFault::refused;
}

// What kitInitFailure says of a display given up on.
std::string givenUpReason(KitDisplayAnswer answer) {
  if (answer == KitDisplayAnswer::hostNotFound) return "the display's host was not found";
  if (answer == KitDisplayAnswer::hostUnanswered) return "the lookup of the display's host did not finish in time";
  if (answer == KitDisplayAnswer::unreadable) return "the display's name cannot be read";
  if (answer == KitDisplayAnswer::keyFileHolds) return "the display's key file cannot be read to its end at once";
  return "the display did not answer";
}

}  // namespace

bool kitHeadlessFallback(const char* started, const char* asked) {
  if (started == nullptr) return false;
  const std::string driver = started;
  if (driver != "dummy" && driver != "offscreen") return false;
  if (asked == nullptr) return true;
  const std::string list = std::string(",") + asked + ",";
  return list.find("," + driver + ",") == std::string::npos;
}

KitDisplayAnswer kitContactDisplayAhead() {
  if (!aheadAnswer) aheadAnswer = kitFirstContactWithDisplay(aheadConnection);
  return *aheadAnswer;
}

void kitForgetDisplayContact() {
  aheadAnswer.reset();
  aheadConnection = KitDisplayConnection();
  kitForgetGivenUpDisplay();
}

KitDisplayFault kitInitDisplayFault() { return displayFault; }

std::string kitNamedDisplay() { return namedDisplay(); }

const std::string& kitInitFailure() { return initFailure; }

int kitInit() {
  WindowState& s = windowState();
  if (s.initialised) return 0;
  initFailure.clear();
  displayFault = KitDisplayFault::none;
  kitCountSignalsAfresh();
  kitInstallSignalHandlers();
  // Made while the start aside may still run: the two wait on different
  // things. The contact's connection stays open until the library's own is.
  if (!aheadAnswer) kitContactDisplayAhead();
  const KitDisplayAnswer answer = *aheadAnswer;
  const KitDisplayConnection contact = std::move(aheadConnection);
  aheadAnswer.reset();
  kitFinishSdlAside();
  const bool padsStarted = padsStartedAside;
  const bool soundStarted = soundStartedAside;
  padsStartedAside = false;
  soundStartedAside = false;
  // Where the contact gave up, so does the start: the library's own contact
  // would wait without a bound, or look the host up in vain once more.
  if (kitDisplayGivenUp(answer)) {
    displayFault = faultOfNoDisplay(answer);
    initFailure = givenUpReason(answer);
    kitLogAdd("kit: " + initFailure + "\n");
    if (padsStarted) SDL_Quit();
    return -1;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Where the window cannot be made, the library's end puts this handler
  // back before it closes the display, and the guard below keeps what that
  // close reads.
  kitPlaceDisplayErrorHandler();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    initFailure = SDL_GetError();
    kitLogAdd("kit: SDL_Init failed: " + initFailure + "\n");
    // Without a driver asked for, the library tried every one it has.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // A name the X library goes nowhere with was left to the Wayland
    // display that follows, which failed too.
    if (answer == KitDisplayAnswer::refused || kitXDisplayNameUnread(asked, std::getenv("DISPLAY")) ||
        asked == nullptr || *asked == '\0')
      displayFault = faultOfNoDisplay(answer);
    if (padsStarted) SDL_Quit();
    return -1;
  }
  // The library falls back to a driver without any display when none of
  // the real ones finds one; a game started so would run unseen.
  if (kitHeadlessFallback(SDL_GetCurrentVideoDriver(), std::getenv("SDL_VIDEODRIVER"))) {
    displayFault = faultOfNoDisplay(answer);
    initFailure = std::string("no display answered; only the \"") + SDL_GetCurrentVideoDriver() + "\" driver started";
    kitLogAdd("kit: " + initFailure + "\n");
    SDL_Quit();
    return -1;
  }
  if (!padsStarted) startPads();

  const WindowSettings& w = s.settings;
  int width = static_cast<int>(std::lround(w.screenWidth * w.scale));
  int height = static_cast<int>(std::lround(w.screenHeight * w.scale));
  Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
  if (w.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (!w.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (w.style == 2) flags |= SDL_WINDOW_BORDERLESS;
  int displays = SDL_GetNumVideoDisplays();
  int display = w.display == kDisplayUnderMouse ? displayUnderMouse()
                : (w.display >= 0 && w.display < displays) ? w.display : 0;
  s.openedDisplay = display;
  int x = w.positionX == static_cast<int>(SDL_WINDOWPOS_CENTERED) ? static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)) : w.positionX;
  int y = w.positionY == static_cast<int>(SDL_WINDOWPOS_CENTERED) ? static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)) : w.positionY;
  // A display's refusal of one of the requests made meanwhile is kept, not
  // left to the X library, which would end the process at once. Memory that
  // ran out here ends the start as memory running out does.
  KitDisplayErrorGuard displayErrors;
  s.window = SDL_CreateWindow(w.title.c_str(), x, y, width, height, flags);
  const bool presented = s.window && createPresentation();
  const bool libraryMemoryShort = !presented && libraryRanOutOfMemory();
  if (!presented) {
    initFailure = s.window ? std::string("no renderer: ") + SDL_GetError() : SDL_GetError();
    if (s.window) SDL_DestroyWindow(s.window);
    s.window = nullptr;
    // Closing the display reads its answers to the requests made so far,
    // beneath the handler placed before the library started, while the
    // guard is still on.
    SDL_Quit();
  }
  // With the window, the answers are read by a round trip as the guard ends.
  displayErrors.end(s.window ? kitXDisplayOfWindow(s.window) : nullptr);
  if (displayErrors.errors() > 0)
    kitLogAdd("kit: the display refused " + std::to_string(displayErrors.errors()) +
              " requests while the window was made (the first: " + displayErrors.firstError() + ")\n");
  if (!presented) {
    kitLogAdd("kit: no window: " + initFailure + "\n");
    if (libraryMemoryShort || displayErrors.displayRanOutOfMemory()) throw std::bad_alloc();
    return -1;
  }
  gameWindowId.store(SDL_GetWindowID(s.window));
  closeSeen.store(false);
  SDL_AddEventWatch(noteClose, nullptr);
  s.initialised = true;
  s.closed = false;
  s.closeRequested = false;
  s.closingByKit = false;
  s.active = true;
  s.maximised = false;
  s.presentedFrames = 0;
  kitInputOnInit();
  kitSetWaitPump([] { return kitProcessMessages() == 0; });
  kitOpenSoundDevice();
  // The device holds the sound part itself from here, so that closing it
  // ends the part as it would without the start aside.
  if (soundStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // The back buffer and the first capture are made while the game loads.
  kitPrepareScreenStores(kitGetScreenWidth(), kitGetScreenHeight());
  return 0;
}

int kitEnd() {
  WindowState& s = windowState();
  if (!s.initialised) return -1;
  s.closingByKit = true;
  kitSetWaitPump(nullptr);
  kitCloseSoundDevice();
  kitInputOnEnd();
  kitCloseSideWindow();
  SDL_DelEventWatch(noteClose, nullptr);
  destroyPresentation();
  if (s.window) SDL_DestroyWindow(s.window);
  s.window = nullptr;
  SDL_Quit();
  s.initialised = false;
  s.closed = true;
  return 0;
}

bool kitIsInitialised() { return windowState().initialised; }

int kitProcessMessages() {
  WindowState& s = windowState();
  // A first signal becomes the window's close request here, on the main
  // thread, so the end runs there as usual (end_signals.h).
  if (kitTakeSignalCloseRequest()) s.closeRequested = true;
  if (s.initialised) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (kitSideWindowHandleEvent(event)) continue;
      kitInputHandleEvent(event);
      kitTextInputHandleEvent(event);
      if (event.type == SDL_QUIT) s.closeRequested = true;
      else if (event.type == SDL_WINDOWEVENT) handleWindowEvent(event.window);
    }
    // Taken here too: a close the full queue dropped is not lost.
    if (closeSeen.exchange(false)) s.closeRequested = true;
    kitSideWindowRunHandlers();
  }
  if (s.closeRequested) s.closed = true;
  return s.closed ? -1 : 0;
}

int kitSettleWindow(int maxMs) {
  WindowState& s = windowState();
  if (!s.initialised || headless()) return 0;
  const int64_t end = kitGetUs() + int64_t{maxMs} * 1000;
  while (!s.shown && kitGetUs() < end) {
    if (kitProcessMessages() == -1) return -1;
    if (!s.shown) kitWaitMs(2);
  }
  return kitProcessMessages();
}

int kitIsCloseRequested(int reset) {
  WindowState& s = windowState();
  int result = s.closeRequested ? 1 : 0;
  if (reset) s.closeRequested = false;
  return result;
}

int kitCloseAsked(int pump) {
  WindowState& s = windowState();
  if (!s.initialised) return kitSignalCloseRequested() ? 1 : 0;
  // Brings the system's events into the library's queue, taking nothing
  // out: the frame's pump handles every event in its order (the side
  // window's buttons too), never a command in the middle of its work. The
  // watch sees a close as it comes in.
  if (pump) SDL_PumpEvents();
  if (closeSeen.exchange(false)) s.closeRequested = true;
  return (kitSignalCloseRequested() || s.closeRequested || s.closed) ? 1 : 0;
}

int kitIsClosingWindow() {
  WindowState& s = windowState();
  return (s.closingByKit || s.closed) ? 1 : 0;
}

int kitIsWindowActive() {
  WindowState& s = windowState();
  if (!s.initialised) return 0;
  return (s.active || headless()) ? 1 : 0;
}

int kitShowsNothing() { return windowState().initialised && headless() ? 1 : 0; }

uintptr_t kitGetMainWindow() { return reinterpret_cast<uintptr_t>(windowState().window); }

int kitIsWindowMaximised() { return windowState().maximised ? 1 : 0; }

// Some window managers (and the headless driver) send no event for these,
// so the request itself sets the state that kitIsWindowMaximised reports.
int kitMaximiseWindow() {
  WindowState& s = windowState();
  if (!s.window) return -1;
  SDL_MaximizeWindow(s.window);
  s.maximised = true;
  return 0;
}

int kitRestoreWindow() {
  WindowState& s = windowState();
  if (!s.window) return -1;
  SDL_RestoreWindow(s.window);
  s.maximised = false;
  return 0;
}

int kitGetUsableDesktopSize(int* width, int* height) {
  WindowState& s = windowState();
  if (!s.window) return -1;
  int display = SDL_GetWindowDisplayIndex(s.window);
  if (display < 0) display = 0;
  SDL_Rect area{};
  if (SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0) return -1;
  if (width) *width = area.w;
  if (height) *height = area.h;
  return 0;
}

int kitClipCursor(const int32_t* desktopRect) {
  WindowState& s = windowState();
  if (!s.window) return -1;
  if (!desktopRect) return SDL_SetWindowMouseRect(s.window, nullptr) == 0 ? 0 : -1;
  int x = 0, y = 0;
  SDL_GetWindowPosition(s.window, &x, &y);
  SDL_Rect r{desktopRect[0] - x, desktopRect[1] - y, desktopRect[2] - desktopRect[0], desktopRect[3] - desktopRect[1]};
  if (r.w <= 0 || r.h <= 0) return -1;
  return SDL_SetWindowMouseRect(s.window, &r) == 0 ? 0 : -1;
}

void kitRequestClose() {
  windowState().closeRequested = true;
}


void kitGetWindowPixelSize(int* width, int* height) {
  WindowState& s = windowState();
  int w = static_cast<int>(std::lround(s.settings.screenWidth * s.settings.scale));
  int h = static_cast<int>(std::lround(s.settings.screenHeight * s.settings.scale));
  if (s.window) SDL_GetWindowSize(s.window, &w, &h);
  if (width) *width = w;
  if (height) *height = h;
}

void kitPresentFrame(const uint32_t* pixels, int width, int height, int pitchPixels, bool bilinear) {
  WindowState& s = windowState();
  ++s.presentedFrames;
  if (!s.renderer || !pixels || width <= 0 || height <= 0) return;
  if (!s.texture || s.textureWidth != width || s.textureHeight != height) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    s.textureWidth = s.texture ? width : 0;
    s.textureHeight = s.texture ? height : 0;
    if (!s.texture) return;
  }
  SDL_SetTextureScaleMode(s.texture, bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_UpdateTexture(s.texture, nullptr, pixels, pitchPixels * 4);
  SDL_RenderClear(s.renderer);
  SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
  SDL_RenderPresent(s.renderer);
}

int64_t kitPresentedFrameCount() { return windowState().presentedFrames; }

int kitSetRestoreCallback(KitRestoreCallback callback) {
  windowState().restoreCallback = callback;
  return 0;
}

void kitRunRestoreCallback() {
  if (KitRestoreCallback cb = windowState().restoreCallback) cb();
}

