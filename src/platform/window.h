#pragma once
// The kit's window: settings made before kitInit, start and end of the kit,
// the message loop, and presenting finished frames.

#include <cstdint>
#include <string>

// ---- Settings made before kitInit (later calls take effect at once where
// that makes sense, otherwise at the next kitInit).
int kitSetScreenMode(int width, int height, int colourDepth, int refreshRate);
int kitSetWindowMode(int windowed);          // 1 windowed, 0 full screen
int kitSetWindowStyle(int style);            // 7 caption and boxes, 2 popup
int kitSetWindowScale(double rateX, double rateY);  // rateY -1: same as X
double kitGetWindowScale();
int kitSetWindowResizable(int resizable, int keepAspect);
int kitSetFullScreenScaling(int mode);       // 0 nearest, 1 bilinear
int kitGetFullScreenScaling();
// 0 and up: that display; -1: the display under the mouse cursor when the
// window opens. Other values are refused (-1).
int kitSelectDisplay(int displayIndex);
// The display the window opened on (0 before kitInit).
int kitGetWindowDisplay();
int kitSetWindowIcon(int resourceId);
int kitSetWindowTitle(const std::string& utf8Title);
std::string kitGetWindowTitle();
int kitUseHardwareRendering(int enabled);
int kitIsHardwareRendering();
int kitSetAlwaysRun(int enabled);            // keep running without focus
int kitGetAlwaysRun();
int kitSetWindowPosition(int x, int y);
int kitGetWindowPosition(int* x, int* y);

// Back-end choices of the original platform that have no meaning here; they
// are recorded so the settings a game made can be read back.
int kitSetStringEncoding(int codePage);
int kitUseXAudio2(int enabled);
int kitUseDirectInput(int enabled);
int kitSetGraphCreateOption(int option);
int kitUseOldVolumeCurve(int enabled);
int kitUseOldVolumeCurveSetting();
int kitAllowDirect3D11(int enabled);
int kitSelectGraphicsApi(int api);
int kitUsePaletteTextures(int enabled);
int kitUseTransparentColor(int enabled);
int kitSetHookResultUsed(int used);
int kitSetDialogWindow(uintptr_t window);

// ---- Start and end.
// Begins, on a spare thread, what kitInit would otherwise do first: loading
// the windowing library and starting the game pads' support (reading the
// system's device list and the built-in controller table, most of kitInit's
// own work). Returns at once; kitInit finishes or waits for it.
void kitStartInitAside();
// Makes now the first contact with the display that kitInit makes
// (platform/display_contact.h): at most kKitDisplayAnswerWaitMs. A program
// that writes something it must set right once the window is open can so
// wait for the display before it writes. The next kitInit goes on from
// this answer, without asking again.
enum class KitDisplayAnswer;
KitDisplayAnswer kitContactDisplayAhead();
// Forgets that contact, and a display given up on before: for a program
// started again in the same process.
void kitForgetDisplayContact();
// Opens the window and the input devices. 0 on success, -1 on failure;
// std::bad_alloc when memory runs out for the sound mixing thread (the kit
// started: kitEnd ends it) or for the window or its renderer (nothing of
// the kit left started).
int kitInit();
int kitEnd();
bool kitIsInitialised();
// Why the last kitInit found no display to open the window on. `none`: it
// found one, or failed otherwise (kitInitFailure). `noneNamed`: neither
// DISPLAY nor WAYLAND_DISPLAY names one, and the windowing library found
// none by itself (only a driver that shows nothing, "dummy" or "offscreen",
// which nobody named in SDL_VIDEODRIVER, started). `unreadable`: the X
// display comes first and DISPLAY is no name the X library would try, and
// no Wayland display follows, or the library found none either. `refused`:
// the display named took no connection, or would not let us in.
// `noWaylandSocket`: only WAYLAND_DISPLAY names one, and there is no socket
// of that name. `silent`: the display took the connection and did not
// answer in kKitDisplayAnswerWaitMs (platform/display_contact.h).
// `hostNotFound`: the host DISPLAY names was not found. `hostUnanswered`:
// its lookup had not finished in that time. `keyFile`: the display
// answered, and the X library's read of the key file would not end at once
// (kitCheckDisplayKeyFile, platform/display_key.h). After the last four, and
// after `unreadable` without a Wayland display, the library was not started.
enum class KitDisplayFault { none, noneNamed, unreadable, refused, noWaylandSocket, silent, hostNotFound, hostUnanswered, keyFile };
KitDisplayFault kitInitDisplayFault();
// The display the environment names: DISPLAY's value, or else
// WAYLAND_DISPLAY's; empty when neither is set.
std::string kitNamedDisplay();
// Whether a start on `started`, the driver the windowing library took,
// shows nothing that anyone asked for: `asked` is SDL_VIDEODRIVER's value
// (null when unset), which may list several drivers split by commas.
bool kitHeadlessFallback(const char* started, const char* asked);
// Why the last kitInit failed, in the windowing library's words; empty
// after a success or when it gave none.
const std::string& kitInitFailure();

// SIGINT and SIGTERM: end_signals.h. The window's pump turns a first
// signal into its close request.

// Pumps the window's events. 0 while the program should go on, -1 once the
// window was closed (close button, SIGINT or SIGTERM, or kitEnd).
int kitProcessMessages();
// Pumps the window's events until the window manager has shown the new
// window, for at most maxMs; at once without a display. 0, or -1 once the
// window was closed.
int kitSettleWindow(int maxMs);
// Non-zero once the user or the system asked the window to close.
int kitIsCloseRequested(int reset);
// For long work on the main thread, between its steps: non-zero once a
// close was asked (a signal, or a request already seen). With `pump` the
// system's events are brought in and looked through for a close, so a click
// on the close button counts; no event is taken out or handled, which is
// left to the frame's kitProcessMessages. Before kitInit only a signal
// counts.
int kitCloseAsked(int pump);
// Non-zero once the kit itself is closing its window.
int kitIsClosingWindow();
// Non-zero while the window has the input focus.
int kitIsWindowActive();
// Non-zero while the kit runs without a display (the headless "dummy" or
// "offscreen" driver): nothing it draws is seen, and no one can answer.
int kitShowsNothing();
// An opaque identifier of the main window (0 before kitInit).
uintptr_t kitGetMainWindow();
// Non-zero while the window is maximised (tracked from window events).
int kitIsWindowMaximised();
// Maximises the window, or brings it back from maximised or minimised to
// its normal size. Taken as done at once; the window manager's later
// events correct it. 0 on success, -1 without a window.
int kitMaximiseWindow();
int kitRestoreWindow();
// The part of the desktop a window may cover on the window's display (the
// display without panels and docks), in real pixels. 0 on success, -1
// without a window.
int kitGetUsableDesktopSize(int* width, int* height);
// Confines the mouse cursor to a rectangle of the desktop (left, top,
// right, bottom; right and bottom exclusive), or frees it with nullptr.
// The part of the rectangle outside the window is ignored. 0 on success.
int kitClipCursor(const int32_t* desktopRect);
// Asks the window to close as the close button would.
void kitRequestClose();

// A display's rectangle on the desktop.
struct KitDisplayBounds {
  int x = 0, y = 0, width = 0, height = 0;
};
// The index of the display holding the desktop point (x, y), or of the one
// nearest to it when none does (the first of equals); 0 without displays.
int kitDisplayNearestPoint(int x, int y, const KitDisplayBounds* displays, int count);

// The size of the screen in game pixels, as set by kitSetScreenMode; the
// back buffer follows it, and every draw onto it asks.
struct KitScreenSize {
  int width = 640;
  int height = 480;
};
extern KitScreenSize kitScreenSize;
inline int kitGetScreenWidth() { return kitScreenSize.width; }
inline int kitGetScreenHeight() { return kitScreenSize.height; }
// The size of the window's drawable area in real pixels.
void kitGetWindowPixelSize(int* width, int* height);

// Shows a finished frame of 32-bit 0xAARRGGBB pixels (alpha ignored),
// scaled to the window. Headless it only counts the frame.
// `bilinear` picks the scaling filter.
void kitPresentFrame(const uint32_t* pixels, int width, int height, int pitchPixels, bool bilinear);
// Frames presented since kitInit (also counted headless).
int64_t kitPresentedFrameCount();

// Called after the presentation was re-created (a change of window or
// screen mode). Images are never lost here; the callback lets the game
// redraw what it keeps only on screen.
using KitRestoreCallback = void (*)();
int kitSetRestoreCallback(KitRestoreCallback callback);
void kitRunRestoreCallback();
