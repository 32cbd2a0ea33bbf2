#pragma once
// The kit's input devices: keyboard, mouse, pads and touch points, read
// once per call from the devices (or from a state injected by tests).
// Positions are in screen pixels: the window's scale is undone.

#include <cstdint>
#include <vector>

// ---- Keyboard.
// Fills 256 bytes indexed by kit key code (platform/key_codes.h), 1 for a
// key that is down. Always 0.
int kitGetKeyboardState(uint8_t* state256);

// ---- Mouse.
// The cursor's position relative to the screen's top-left corner; outside
// the window the values go below 0 or past the screen size. Always 0.
int kitGetMousePosition(int* x, int* y);
// Moves the cursor to a screen position. 0, or -1 without a window.
int kitSetMousePosition(int x, int y);
// Buttons down: bit 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
int kitGetMouseButtons();
enum : int {
  kitMouseLeft = 0x01,
  kitMouseRight = 0x02,
  kitMouseMiddle = 0x04,
  kitMouseButton4 = 0x08,
  kitMouseButton5 = 0x10,
};
// Wheel notches turned since the last clearing read, away from the user
// positive. `clear` non-zero starts a new count after this read.
int kitGetMouseWheel(int clear);
int kitShowMouseCursor(int shown);
int kitIsMouseCursorShown();

// ---- Pads, numbered from 1.
// The pad record shaped after the original platform's generic pad
// interface: axes -1000..1000 (Y down), hats in hundredths of a degree
// clockwise from up, 0xFFFFFFFF centred; buttons 128 when down.
struct KitJoypadDirectInputState {
  int32_t x, y, z;
  int32_t rx, ry, rz;
  int32_t slider[2];
  uint32_t pov[4];
  uint8_t buttons[32];
};
// The pad record shaped after the standard-layout pad interface. Buttons
// 1 when down, in the order: pad up, down, left, right, start, back, left
// stick, right stick, left shoulder, right shoulder, (two unused), A, B, X,
// Y. Thumbs -32768..32767 with Y up.
struct KitJoypadXInputState {
  uint8_t buttons[16];
  uint8_t leftTrigger, rightTrigger;
  int16_t thumbLX, thumbLY;
  int16_t thumbRX, thumbRY;
};
enum : uint32_t { kitPovCentred = 0xFFFFFFFFu };

// Bits: down 1, left 2, right 4, up 8, button n at bit 4 + n (up to 28).
// Directions come from the hat and from the left stick past the dead zone.
// 0 for a pad that is not there.
uint32_t kitGetJoypadButtons(int pad);
// 0 and the record; -1 with a zeroed record and centred hats when there is
// no such pad.
int kitGetJoypadDirectInputState(int pad, KitJoypadDirectInputState* state);
// 0 and the record; -1 with a zeroed record when the pad has no standard
// layout or is not there.
int kitGetJoypadXInputState(int pad, KitJoypadXInputState* state);
// The part of each stick's travel around the centre that reads as rest,
// 0.0 .. 1.0. Kept per pad number, also before a pad is plugged in.
int kitSetJoypadDeadZone(int pad, double zone);
double kitGetJoypadDeadZone(int pad);
int kitGetJoypadCount();

// ---- Touch points, in the order they went down.
int kitGetTouchCount();
// 0, or -1 when there is no such point. `time` is kitGetMs when the point
// went down. Any output may be null.
int kitGetTouchPoint(int index, int* x, int* y, int* id, int* device, int* time);

// Waits until a key, mouse button or pad button is pressed that was not
// down at the call; returns its kit key code (0 for a mouse or pad button,
// or when the window closes first).
int kitWaitKey();
using KitWaitKeyHandler = int (*)();
// Replaces kitWaitKey (tests); nullptr restores the real wait.
void kitSetWaitKeyHandler(KitWaitKeyHandler handler);

// ---- Injected device state, for tests. An injected device is read instead
// of the real one until kitClearInjectedInput.
void kitInjectKeyboardState(const uint8_t* state256);
// Position in window pixels (as the real cursor), buttons as
// kitGetMouseButtons gives them.
void kitInjectMouse(int windowX, int windowY, int buttons);

// A pad as the device reports it, before the dead zone is applied.
struct KitPadDeviceState {
  bool connected = true;
  bool standardLayout = false;  // answers kitGetJoypadXInputState
  // X, Y, Z, Rx, Ry, Rz in -32768..32767, Y down. With the standard
  // layout: left stick X, Y, (unused), right stick X, Y, (unused).
  int16_t axes[6] = {};
  // Hat 0 as SDL hat bits (up 1, right 2, down 4, left 8); with the
  // standard layout the direction pad.
  uint8_t hat = 0;
  // Bit n: button n. With the standard layout: A, B, X, Y, left shoulder,
  // right shoulder, back, start, left stick, right stick, guide.
  uint32_t buttons = 0;
  uint8_t leftTrigger = 0, rightTrigger = 0;  // standard layout only
};
void kitInjectPad(int pad, const KitPadDeviceState& device);
// Touch points in window-relative coordinates 0.0 .. 1.0.
struct KitTouchPoint {
  int64_t id = 0;
  int64_t device = 0;
  float x = 0, y = 0;
  int32_t downMs = 0;
};
void kitInjectTouchPoints(const std::vector<KitTouchPoint>& points);
void kitClearInjectedInput();

// The mapping behind kitGetMousePosition: a window position to screen
// pixels for a picture stretched over the whole window (floor division, so
// positions left of or above the window stay negative).
void kitWindowToScreen(int windowX, int windowY, int windowWidth, int windowHeight,
                       int screenWidth, int screenHeight, int* x, int* y);
