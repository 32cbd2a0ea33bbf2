/*
 * Reads keyboard, mouse, pad and touch input through SDL and keeps what must outlive a single call
 * in one function-local static InputDevices record. The event-sink functions (kitInputOnInit,
 * kitInputHandleEvent, kitInputOnEnd) keep that record current: they open and close pads, add up
 * wheel turns, track fingers and redetect the keyboard layout. The query functions read live SDL
 * state on every call unless the matching injected value is set, and injected values take
 * precedence until kitClearInjectedInput. Pad state is first gathered into a KitPadDeviceState,
 * then turned into a direction-and-button mask, a DirectInput-style record or an XInput-style
 * record. kitWaitKey polls these same queries every 10 ms.
 */
#include "platform/input_devices.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "platform/key_codes.h"
#include "platform/sdl_event_sink.h"
#include "platform/window.h"

namespace {

// Pad numbers 1 to 16 map to slots 0 to 15 through padIndex; once every slot is taken, further
// devices are not opened.
constexpr int kMaxPads = 16;
// Until the game sets its own, a good third of the stick's travel rests, so
// a worn stick does not walk the hero.
constexpr double kDefaultDeadZone = 0.35;

// Deleters for the unique_ptrs in OpenPad, so resetting a pad slot also closes the SDL device.
struct ControllerCloser {
  void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};
struct JoystickCloser {
  void operator()(SDL_Joystick* j) const { SDL_JoystickClose(j); }
};

// One plugged-in pad. A pad with a known standard layout is opened as a
// controller, anything else as a plain joystick.
struct OpenPad {
  // Stays -1 until the pad is opened; removal events are matched against this instance id, not the
  // device index.
  SDL_JoystickID instance = -1;
  std::unique_ptr<SDL_GameController, ControllerCloser> controller;
  std::unique_ptr<SDL_Joystick, JoystickCloser> joystick;
};

// All input state shared by this file's functions. It is reached only through inputDevices(), so
// it is built on first use with every dead zone at the default.
struct InputDevices {
  bool japaneseLayout = false;
  bool cursorShown = true;

  // Example: turns of 0.4 and 0.8 add up to 1.2; kitGetMouseWheel(1) returns 1 and keeps 0.2 for
  // the next turn.
  double wheelTurn = 0.0;  // whole notches are handed out, the rest kept

  // A fraction of the stick's travel from 0 to 1, kept per slot, so it survives a pad being
  // unplugged and plugged back in.
  std::array<double, kMaxPads> deadZone;
  std::array<std::optional<OpenPad>, kMaxPads> pads;

  std::vector<KitTouchPoint> touches;

  // When set, each of these replaces the matching real device in the query functions.
  std::optional<std::array<uint8_t, 256>> injectedKeys;
  bool mouseInjected = false;
  int injectedMouseX = 0, injectedMouseY = 0, injectedMouseButtons = 0;
  // An injected pad whose connected flag is false makes that pad read as absent, even if a real
  // one is plugged in.
  std::array<std::optional<KitPadDeviceState>, kMaxPads> injectedPads;
  std::optional<std::vector<KitTouchPoint>> injectedTouches;

  // When set, kitWaitKey returns whatever this returns and skips its own polling loop.
  KitWaitKeyHandler waitKeyHandler = nullptr;

  InputDevices() { deadZone.fill(kDefaultDeadZone); }
};

InputDevices& inputDevices() {
  static InputDevices d;
  return d;
}

// Keyboard, mouse and cursor calls are guarded by this, so none reaches SDL before its video
// subsystem is up.
bool videoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

SDL_Window* mainWindow() { return reinterpret_cast<SDL_Window*>(kitGetMainWindow()); }

bool detectJapaneseLayout() {
  // A Japanese layout puts "@" right of P.
  return videoUp() && SDL_GetKeyFromScancode(SDL_SCANCODE_LEFTBRACKET) == SDLK_AT;
}

// ---- Pads.

int padIndex(int pad) { return (pad >= 1 && pad <= kMaxPads) ? pad - 1 : -1; }

// The first free slot gets the pad, so pad numbers follow plug order and freed numbers are reused.
// A pad is opened as a controller when SDL knows its layout, otherwise as a plain joystick; if
// neither opens, the slot stays empty.
void openPad(int deviceIndex) {
  InputDevices& d = inputDevices();
  SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (const auto& p : d.pads) {
    if (p && p->instance == instance) return;  // added twice at start-up
  }
  auto slot = std::find_if(d.pads.begin(), d.pads.end(), [](const auto& p) { return !p; });
  if (slot == d.pads.end()) return;
  OpenPad pad;
  if (SDL_IsGameController(deviceIndex)) pad.controller.reset(SDL_GameControllerOpen(deviceIndex));
  if (!pad.controller) pad.joystick.reset(SDL_JoystickOpen(deviceIndex));
  if (!pad.controller && !pad.joystick) return;
  pad.instance = instance;
  slot->emplace(std::move(pad));
}

// The id in a removal event is the instance id, which is why pads are matched by instance and not
// by slot.
void closePad(SDL_JoystickID instance) {
  for (auto& p : inputDevices().pads) {
    if (p && p->instance == instance) p.reset();
  }
}

uint8_t hatBitsOfControllerPad(SDL_GameController* c) {
  uint8_t hat = 0;
  if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) hat |= SDL_HAT_UP;
  if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) hat |= SDL_HAT_RIGHT;
  if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) hat |= SDL_HAT_DOWN;
  if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) hat |= SDL_HAT_LEFT;
  return hat;
}

// Maps 0..32767 onto 0..255, with negative readings clamped to 0. Example: 16384 * 255 / 32767
// gives 127.
uint8_t triggerByte(Sint16 value) { return static_cast<uint8_t>(std::clamp(int(value), 0, 32767) * 255 / 32767); }

// The device state of a pad number, injected or read; nullopt when absent.
std::optional<KitPadDeviceState> padDevice(int pad) {
  int index = padIndex(pad);
  if (index < 0) return std::nullopt;
  InputDevices& d = inputDevices();
  // Injected state is checked before the real pad in the same slot, so a test can override a
  // plugged-in device.
  if (d.injectedPads[index]) {
    if (!d.injectedPads[index]->connected) return std::nullopt;
    return d.injectedPads[index];
  }
  const auto& open = d.pads[index];
  if (!open || SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return std::nullopt;
  KitPadDeviceState s;
  if (SDL_GameController* c = open->controller.get()) {
    s.standardLayout = true;
    s.axes[0] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    s.axes[1] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    s.axes[3] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    s.axes[4] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY);
    s.leftTrigger = triggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    s.rightTrigger = triggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    s.hat = hatBitsOfControllerPad(c);
    // Bit i of buttons is button kOrder[i]: A is bit 0 and guide is bit 10. directInputRecord,
    // xInputRecord and kitGetJoypadButtons all depend on this order.
    static constexpr SDL_GameControllerButton kOrder[] = {
        SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_BACK,
        SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_LEFTSTICK,
        SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_GUIDE};
    for (size_t i = 0; i < std::size(kOrder); ++i) {
      if (SDL_GameControllerGetButton(c, kOrder[i])) s.buttons |= 1u << i;
    }
  } else if (SDL_Joystick* j = open->joystick.get()) {
    // At most six axes, 32 buttons and the first hat are read; anything beyond fits no field of
    // the state.
    int axes = std::min(SDL_JoystickNumAxes(j), 6);
    for (int a = 0; a < axes; ++a) s.axes[a] = SDL_JoystickGetAxis(j, a);
    if (SDL_JoystickNumHats(j) > 0) s.hat = SDL_JoystickGetHat(j, 0);
    int buttons = std::min(SDL_JoystickNumButtons(j), 32);
    for (int b = 0; b < buttons; ++b) {
      if (SDL_JoystickGetButton(j, b)) s.buttons |= 1u << b;
    }
  }
  return s;
}

// Scales the raw axis to -1000..1000. Example: -32768 * 1000 / 32767 truncates to -1000, and the
// clamp catches any rounding past the ends.
int32_t axisToKit(int16_t raw) {
  return std::clamp(static_cast<int32_t>(raw) * 1000 / 32767, -1000, 1000);
}

// Inside the dead zone the axis rests; beyond it the remaining travel is
// stretched back to the full range so the stick still reaches 1000.
int32_t applyDeadZone(int32_t value, double zone) {
  // Example: with zone 0.35 the limit is 350. A value of 300 rests at 0, while 675 becomes (675 -
  // 350) * 1000 / 650 = 500.
  double limit = zone * 1000.0;
  double magnitude = std::abs(value);
  if (magnitude <= limit) return 0;
  // A zone of 1.0 would divide by zero below, so a full dead zone always rests.
  if (limit >= 1000.0) return 0;
  int32_t scaled = static_cast<int32_t>((magnitude - limit) * 1000.0 / (1000.0 - limit));
  scaled = std::min(scaled, 1000);
  return value < 0 ? -scaled : scaled;
}

// Returns hundredths of a degree, clockwise from up. Any bit pattern not in the list, such as up
// and down together, reads as centred.
uint32_t povOfHat(uint8_t hat) {
  switch (hat & 0x0F) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kitPovCentred;
  }
}

// Builds the DirectInput-style record: all six axes pass through the pad's dead zone, only the
// first POV is filled, and pressed buttons read 128.
KitJoypadDirectInputState directInputRecord(const KitPadDeviceState& s, double zone) {
  KitJoypadDirectInputState r{};
  int32_t axes[6];
  for (int a = 0; a < 6; ++a) axes[a] = axisToKit(s.axes[a]);
  if (s.standardLayout) {
    // The triggers share the Z axis, left pulling one way, right the other.
    axes[2] = (static_cast<int32_t>(s.leftTrigger) - s.rightTrigger) * 1000 / 255;
  }
  // Example for the shared trigger axis: left fully pulled (255) with right released gives 1000,
  // and both fully pulled give 0.
  r.x = applyDeadZone(axes[0], zone);
  r.y = applyDeadZone(axes[1], zone);
  r.z = applyDeadZone(axes[2], zone);
  r.rx = applyDeadZone(axes[3], zone);
  r.ry = applyDeadZone(axes[4], zone);
  r.rz = applyDeadZone(axes[5], zone);
  r.pov[0] = povOfHat(s.hat);
  r.pov[1] = r.pov[2] = r.pov[3] = kitPovCentred;
  // The guide button of a standard pad has no place in this record.
  int buttons = s.standardLayout ? 10 : 32;
  for (int b = 0; b < buttons; ++b) r.buttons[b] = (s.buttons >> b) & 1u ? 128 : 0;
  return r;
}

// Fills XInput-style button slots from the kOrder bits and the hat. Slots 10 and 11 stay 0, and
// the sticks keep the raw SDL range without any dead zone.
KitJoypadXInputState xInputRecord(const KitPadDeviceState& s) {
  KitJoypadXInputState r{};
  r.buttons[0] = (s.hat & SDL_HAT_UP) ? 1 : 0;
  r.buttons[1] = (s.hat & SDL_HAT_DOWN) ? 1 : 0;
  r.buttons[2] = (s.hat & SDL_HAT_LEFT) ? 1 : 0;
  r.buttons[3] = (s.hat & SDL_HAT_RIGHT) ? 1 : 0;
  auto bit = [&](int n) -> uint8_t { return (s.buttons >> n) & 1u; };
  r.buttons[4] = bit(7);   // start
  r.buttons[5] = bit(6);   // back
  r.buttons[6] = bit(8);   // left stick
  r.buttons[7] = bit(9);   // right stick
  r.buttons[8] = bit(4);   // left shoulder
  r.buttons[9] = bit(5);   // right shoulder
  r.buttons[12] = bit(0);  // A
  r.buttons[13] = bit(1);  // B
  r.buttons[14] = bit(2);  // X
  r.buttons[15] = bit(3);  // Y
  r.leftTrigger = s.leftTrigger;
  r.rightTrigger = s.rightTrigger;
  // SDL reports Y as positive downward, while this record wants positive upward. Negating -32768
  // would give 32768, so the result is capped at 32767.
  auto up = [](int16_t downward) { return static_cast<int16_t>(std::min(32767, -static_cast<int32_t>(downward))); };
  r.thumbLX = s.axes[0];
  r.thumbLY = up(s.axes[1]);
  r.thumbRX = s.axes[3];
  r.thumbRY = up(s.axes[4]);
  return r;
}

// ---- Mouse.

void windowSizeForMouse(int* w, int* h) {
  kitGetWindowPixelSize(w, h);
  // Used when the window size is not known: the logical screen size times the window scale, with
  // the scale treated as 1 when it is not positive.
  if (*w <= 0 || *h <= 0) {
    double scale = kitGetWindowScale();
    if (!(scale > 0.0)) scale = 1.0;
    *w = static_cast<int>(std::lround(kitGetScreenWidth() * scale));
    *h = static_cast<int>(std::lround(kitGetScreenHeight() * scale));
  }
}

// The cursor relative to the window's client area, also when it is
// outside the window (the game hides the cursor only over its screen).
void realMouseInWindow(int* x, int* y, Uint32* buttons) {
  *x = *y = 0;
  *buttons = 0;
  if (!videoUp()) return;
  SDL_Window* window = mainWindow();
  Uint32 state = SDL_GetMouseState(x, y);
  // SDL_GetMouseState is relative to the focused window, so while another window has focus the
  // global position minus the window's position is used instead.
  if (window && SDL_GetMouseFocus() != window) {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    state = SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window, &wx, &wy);
    *x = gx - wx;
    *y = gy - wy;
  }
  *buttons = state;
}

// Maps SDL's five button masks onto the kit's button flags; any other bits are dropped.
int kitButtonsOfSdl(Uint32 state) {
  int buttons = 0;
  if (state & SDL_BUTTON_LMASK) buttons |= kitMouseLeft;
  if (state & SDL_BUTTON_RMASK) buttons |= kitMouseRight;
  if (state & SDL_BUTTON_MMASK) buttons |= kitMouseMiddle;
  if (state & SDL_BUTTON_X1MASK) buttons |= kitMouseButton4;
  if (state & SDL_BUTTON_X2MASK) buttons |= kitMouseButton5;
  return buttons;
}

// ---- Touch.

void handleFinger(const SDL_TouchFingerEvent& e, bool down, bool up) {
  // A finger is identified by its finger id together with its touch device. A down event for an
  // unseen finger adds it and stamps downMs; a repeated down only moves it; an up event removes
  // it.
  auto& touches = inputDevices().touches;
  auto it = std::find_if(touches.begin(), touches.end(), [&](const KitTouchPoint& p) {
    return p.id == e.fingerId && p.device == e.touchId;
  });
  if (up) {
    if (it != touches.end()) touches.erase(it);
    return;
  }
  if (it == touches.end()) {
    if (!down) return;  // motion of a finger we never saw go down
    KitTouchPoint p;
    p.id = e.fingerId;
    p.device = e.touchId;
    p.downMs = kitGetMs();
    touches.push_back(p);
    it = touches.end() - 1;
  }
  it->x = e.x;
  it->y = e.y;
}

// Injected touches replace the real list completely, even when the injected list is empty.
const std::vector<KitTouchPoint>& currentTouches() {
  const InputDevices& d = inputDevices();
  return d.injectedTouches ? *d.injectedTouches : d.touches;
}

// A newly pressed key wins and returns its code. A new mouse button or a new button on pad 1 also
// returns true but leaves newKey at 0. Keys, buttons or directions already down in the "before"
// state are ignored.
bool anythingDown(std::array<uint8_t, 256>& keys, int* newKey, const std::array<uint8_t, 256>& before,
                  int buttonsBefore, uint32_t padBefore, int* buttonsNow, uint32_t* padNow) {
  kitGetKeyboardState(keys.data());
  *newKey = 0;
  for (int k = 1; k < 256; ++k) {
    if (keys[k] && !before[k]) {
      *newKey = k;
      return true;
    }
  }
  *buttonsNow = kitGetMouseButtons();
  *padNow = kitGetJoypadButtons(1);
  return (*buttonsNow & ~buttonsBefore) != 0 || (*padNow & ~padBefore) != 0;
}

}  // namespace

// ---- Event sink.

void kitInputOnInit() {
  InputDevices& d = inputDevices();
  d.japaneseLayout = detectJapaneseLayout();
  d.wheelTurn = 0.0;
  d.touches.clear();
  // Reapplies the cursor visibility the game asked for before video was up.
  if (videoUp()) SDL_ShowCursor(d.cursorShown ? SDL_ENABLE : SDL_DISABLE);
  // Pads already plugged in arrive as added-device events on the first pump.
}

void kitInputOnEnd() {
  InputDevices& d = inputDevices();
  // Resetting each slot closes its SDL device through the deleters; dead zones and injected input
  // are left as they are.
  for (auto& p : d.pads) p.reset();
  d.touches.clear();
  d.wheelTurn = 0.0;
}

void kitInputHandleEvent(const SDL_Event& event) {
  InputDevices& d = inputDevices();
  switch (event.type) {
    case SDL_MOUSEWHEEL: {
      // preciseY carries fractional turns; when it is 0 the whole-notch y is used. Flipped wheels
      // are negated so a turn has the same sign under either system setting.
      double turn = event.wheel.preciseY;
      if (turn == 0.0f) turn = event.wheel.y;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) turn = -turn;
      d.wheelTurn += turn;
      break;
    }
    case SDL_FINGERDOWN: handleFinger(event.tfinger, true, false); break;
    case SDL_FINGERMOTION: handleFinger(event.tfinger, false, false); break;
    case SDL_FINGERUP: handleFinger(event.tfinger, false, true); break;
    case SDL_JOYDEVICEADDED: openPad(event.jdevice.which); break;
    case SDL_JOYDEVICEREMOVED: closePad(event.jdevice.which); break;
    case SDL_KEYMAPCHANGED: d.japaneseLayout = detectJapaneseLayout(); break;
    case SDL_WINDOWEVENT:
      // Fingers lifted while the window was away never report their release.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) d.touches.clear();
      break;
    default: break;
  }
}

// ---- Keyboard.

int kitGetKeyboardState(uint8_t* state256) {
  if (!state256) return -1;
  InputDevices& d = inputDevices();
  if (d.injectedKeys) {
    std::memcpy(state256, d.injectedKeys->data(), 256);
    return 0;
  }
  std::memset(state256, 0, 256);
  if (!videoUp()) return 0;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  for (int sc = 0; sc < count; ++sc) {
    if (!keys[sc]) continue;
    // Key codes are translated through the current layout, unmapped scancodes (code 0) are
    // skipped, and a pressed key is stored as 1.
    if (int code = kitKeyCodeFromScancode(sc, d.japaneseLayout)) state256[code] = 1;
  }
  return 0;
}

// ---- Mouse.

void kitWindowToScreen(int windowX, int windowY, int windowWidth, int windowHeight, int screenWidth,
                       int screenHeight, int* x, int* y) {
  // Maps window pixels to screen pixels with floor division. Example: position -1 with window 800
  // and screen 640 gives -640 / 800, which is 0 with a remainder, so the result is -1 rather than
  // 0.
  auto map = [](int position, int window, int screen) -> int {
    if (window <= 0 || screen <= 0) return position;
    int64_t scaled = static_cast<int64_t>(position) * screen;
    int64_t q = scaled / window;
    if (scaled % window != 0 && scaled < 0) --q;  // floor, not toward zero
    return static_cast<int>(q);
  };
  if (x) *x = map(windowX, windowWidth, screenWidth);
  if (y) *y = map(windowY, windowHeight, screenHeight);
}

int kitGetMousePosition(int* x, int* y) {
  InputDevices& d = inputDevices();
  int wx = 0, wy = 0;
  if (d.mouseInjected) {
    wx = d.injectedMouseX;
    wy = d.injectedMouseY;
  } else {
    Uint32 buttons = 0;
    realMouseInWindow(&wx, &wy, &buttons);
  }
  int ww = 0, wh = 0;
  windowSizeForMouse(&ww, &wh);
  // Injected positions are window coordinates too, so they go through the same mapping as the real
  // cursor.
  kitWindowToScreen(wx, wy, ww, wh, kitGetScreenWidth(), kitGetScreenHeight(), x, y);
  return 0;
}

int kitSetMousePosition(int x, int y) {
  InputDevices& d = inputDevices();
  int ww = 0, wh = 0;
  windowSizeForMouse(&ww, &wh);
  int sw = std::max(1, kitGetScreenWidth());
  int sh = std::max(1, kitGetScreenHeight());
  // Round up so that the window pixel maps back onto the same screen pixel.
  auto toWindow = [](int position, int window, int screen) -> int {
    int64_t scaled = static_cast<int64_t>(position) * window;
    int64_t q = scaled / screen;
    if (scaled % screen != 0 && scaled > 0) ++q;
    return static_cast<int>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
  };
  // Example: x = 1 with window 800 and screen 640 gives 800 / 640, which rounds up to 2;
  // kitWindowToScreen maps 2 back to 1600 / 800 = 1.
  int wx = toWindow(x, ww, sw);
  int wy = toWindow(y, wh, sh);
  // While the mouse is injected, a warp only moves the injected position, and the real cursor
  // stays where it is.
  if (d.mouseInjected) {
    d.injectedMouseX = wx;
    d.injectedMouseY = wy;
    return 0;
  }
  SDL_Window* window = mainWindow();
  if (!window || !videoUp()) return -1;
  SDL_WarpMouseInWindow(window, wx, wy);
  return 0;
}

int kitGetMouseButtons() {
  InputDevices& d = inputDevices();
  if (d.mouseInjected) return d.injectedMouseButtons;
  int x = 0, y = 0;
  Uint32 state = 0;
  realMouseInWindow(&x, &y, &state);
  return kitButtonsOfSdl(state);
}

int kitGetMouseWheel(int clear) {
  InputDevices& d = inputDevices();
  // Truncation is toward zero, so -1.5 returns -1 and leaves -0.5 pending when clear is set.
  double whole = std::trunc(d.wheelTurn);
  int notches = static_cast<int>(std::clamp(whole, -1e9, 1e9));
  if (clear) d.wheelTurn -= whole;
  return notches;
}

int kitShowMouseCursor(int shown) {
  InputDevices& d = inputDevices();
  d.cursorShown = shown != 0;
  if (videoUp()) SDL_ShowCursor(d.cursorShown ? SDL_ENABLE : SDL_DISABLE);
  return 0;
}

int kitIsMouseCursorShown() { return inputDevices().cursorShown ? 1 : 0; }

// ---- Pads.

uint32_t kitGetJoypadButtons(int pad) {
  std::optional<KitPadDeviceState> s = padDevice(pad);
  if (!s) return 0;
  double zone = inputDevices().deadZone[padIndex(pad)];
  int32_t x = applyDeadZone(axisToKit(s->axes[0]), zone);
  int32_t y = applyDeadZone(axisToKit(s->axes[1]), zone);
  uint32_t bits = 0;
  // Direction bits are down 0x1, left 0x2, right 0x4 and up 0x8, taken from either the dead-zoned
  // left stick or the hat. Buttons follow from 0x10 upward.
  if (y > 0 || (s->hat & SDL_HAT_DOWN)) bits |= 0x1;
  if (x < 0 || (s->hat & SDL_HAT_LEFT)) bits |= 0x2;
  if (x > 0 || (s->hat & SDL_HAT_RIGHT)) bits |= 0x4;
  if (y < 0 || (s->hat & SDL_HAT_UP)) bits |= 0x8;
  // A plain joystick gets 28 buttons, because 4 direction bits plus 28 fill the 32-bit mask. A
  // standard pad gets 10, which leaves out the guide button.
  int buttons = s->standardLayout ? 10 : 28;
  for (int b = 0; b < buttons; ++b) {
    if ((s->buttons >> b) & 1u) bits |= 0x10u << b;
  }
  return bits;
}

int kitGetJoypadDirectInputState(int pad, KitJoypadDirectInputState* state) {
  std::optional<KitPadDeviceState> s = padDevice(pad);
  KitJoypadDirectInputState record{};
  int result = 0;
  if (s) {
    record = directInputRecord(*s, inputDevices().deadZone[padIndex(pad)]);
  } else {
    // An absent pad still yields a record: all zeros with centred POVs, and the call returns -1.
    for (uint32_t& pov : record.pov) pov = kitPovCentred;
    result = -1;
  }
  if (state) *state = record;
  return result;
}

int kitGetJoypadXInputState(int pad, KitJoypadXInputState* state) {
  std::optional<KitPadDeviceState> s = padDevice(pad);
  KitJoypadXInputState record{};
  int result = -1;
  // Only a standard-layout pad gives an XInput-style record; any other pad gets a zeroed record
  // and -1.
  if (s && s->standardLayout) {
    record = xInputRecord(*s);
    result = 0;
  }
  if (state) *state = record;
  return result;
}

int kitSetJoypadDeadZone(int pad, double zone) {
  int index = padIndex(pad);
  // NaN is refused because std::clamp would pass it through unchanged; every other value is
  // clamped to 0..1.
  if (index < 0 || std::isnan(zone)) return -1;
  inputDevices().deadZone[index] = std::clamp(zone, 0.0, 1.0);
  return 0;
}

double kitGetJoypadDeadZone(int pad) {
  int index = padIndex(pad);
  return index < 0 ? -1.0 : inputDevices().deadZone[index];
}

int kitGetJoypadCount() {
  int count = 0;
  for (int pad = 1; pad <= kMaxPads; ++pad) {
    // Counts every pad number that reads as present, injected pads included. The numbers need not
    // be contiguous, so a count of 1 may be pad 3.
    if (padDevice(pad)) ++count;
  }
  return count;
}

// ---- Touch.

int kitGetTouchCount() { return static_cast<int>(currentTouches().size()); }

int kitGetTouchPoint(int index, int* x, int* y, int* id, int* device, int* time) {
  const auto& touches = currentTouches();
  if (index < 0 || index >= static_cast<int>(touches.size())) return -1;
  const KitTouchPoint& p = touches[index];
  // Touch coordinates cover the window, and the picture fills the window.
  if (x) *x = static_cast<int>(std::floor(p.x * kitGetScreenWidth()));
  if (y) *y = static_cast<int>(std::floor(p.y * kitGetScreenHeight()));
  // Ids are 64-bit on this platform; games see the low 32 bits.
  if (id) *id = static_cast<int>(static_cast<uint32_t>(p.id));
  // Like the id, the device id is cut to its low 32 bits.
  if (device) *device = static_cast<int>(static_cast<uint32_t>(p.device));
  // Milliseconds from kitGetMs at the moment the finger went down; injected points report whatever
  // they were given.
  if (time) *time = p.downMs;
  return 0;
}

// ---- Waiting for a key.

int kitWaitKey() {
  InputDevices& d = inputDevices();
  if (d.waitKeyHandler) return d.waitKeyHandler();
  bool injected = d.injectedKeys || d.mouseInjected;
  // Injected keys or mouse can still end the wait without the kit being initialised, since they
  // are rechecked on each pass.
  if (!kitIsInitialised() && !injected) return 0;  // nothing could ever arrive
  std::array<uint8_t, 256> before{}, now{};
  kitGetKeyboardState(before.data());
  int buttonsBefore = kitGetMouseButtons();
  uint32_t padBefore = kitGetJoypadButtons(1);
  for (;;) {
    // When kitProcessMessages reports nonzero, the wait ends and returns 0 with no key.
    if (kitIsInitialised() && kitProcessMessages() != 0) return 0;
    int key = 0, buttonsNow = 0;
    uint32_t padNow = 0;
    if (anythingDown(now, &key, before, buttonsBefore, padBefore, &buttonsNow, &padNow)) return key;
    // A key held at the call counts again once it was let go.
    before = now;
    buttonsBefore = buttonsNow;
    padBefore = padNow;
    kitWaitMs(10);
  }
}

void kitSetWaitKeyHandler(KitWaitKeyHandler handler) { inputDevices().waitKeyHandler = handler; }

// ---- Injection.

void kitInjectKeyboardState(const uint8_t* state256) {
  InputDevices& d = inputDevices();
  // emplace zero-fills the array. Values are stored as 0 or 1, like real key state, and a null
  // pointer injects every key as up.
  d.injectedKeys.emplace();
  if (state256) {
    for (int k = 0; k < 256; ++k) (*d.injectedKeys)[k] = state256[k] ? 1 : 0;
  } else {
    d.injectedKeys->fill(0);
  }
}

// The position is in window pixels; kitGetMousePosition converts it to screen pixels just as it
// does the real cursor.
void kitInjectMouse(int windowX, int windowY, int buttons) {
  InputDevices& d = inputDevices();
  d.mouseInjected = true;
  d.injectedMouseX = windowX;
  d.injectedMouseY = windowY;
  d.injectedMouseButtons = buttons;
}

void kitInjectPad(int pad, const KitPadDeviceState& device) {
  int index = padIndex(pad);
  // Pad numbers outside 1..16 are ignored without any error.
  if (index >= 0) inputDevices().injectedPads[index] = device;
}

void kitInjectTouchPoints(const std::vector<KitTouchPoint>& points) { inputDevices().injectedTouches = points; }

// Returns every query to the real devices. The wait-key handler and the dead zones are left
// unchanged.
void kitClearInjectedInput() {
  InputDevices& d = inputDevices();
  d.injectedKeys.reset();
  d.mouseInjected = false;
  for (auto& p : d.injectedPads) p.reset();
  d.injectedTouches.reset();
}
