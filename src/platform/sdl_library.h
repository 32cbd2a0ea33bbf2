#pragma once
// The windowing and sound library, opened by the player rather than by the
// program loader: the system's build of it brings some fifty libraries of
// its own (X11, Wayland, PulseAudio, ...), whose loading and starting was
// most of the time a bare start of the program took. A start that finds a
// game begins loading it on a spare thread while the game's data is read;
// a call of any of its functions before then loads it on the spot.
//
// The program calls the library's functions by their own names, as
// declared by its headers: each name below is defined here and passes the
// call on. A function of the library not listed here fails to link, and is
// added to the list.

#include <SDL.h>

#include <string>

// Its window's system handles; the header that holds them (SDL_syswm.h)
// brings the X library's, which only platform/window_x_display.cpp takes.
struct SDL_SysWMinfo;
extern "C" SDL_bool SDLCALL SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);

// (return type, name, parameters, arguments)
#define KOVA_SDL_FUNCTIONS(SDL_FUNCTION) \
  SDL_FUNCTION(void, SDL_AddEventWatch, (SDL_EventFilter filter, void *userdata), (filter, userdata)) \
  SDL_FUNCTION(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev)) \
  SDL_FUNCTION(SDL_Renderer *, SDL_CreateRenderer, (SDL_Window * window, int index, Uint32 flags), (window, index, flags)) \
  SDL_FUNCTION(SDL_Texture *, SDL_CreateTexture, (SDL_Renderer * renderer, Uint32 format, int access, int w, int h), (renderer, format, access, w, h)) \
  SDL_FUNCTION(SDL_Window *, SDL_CreateWindow, (const char *title, int x, int y, int w, int h, Uint32 flags), (title, x, y, w, h, flags)) \
  SDL_FUNCTION(void, SDL_DelEventWatch, (SDL_EventFilter filter, void *userdata), (filter, userdata)) \
  SDL_FUNCTION(void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer)) \
  SDL_FUNCTION(void, SDL_DestroyTexture, (SDL_Texture * texture), (texture)) \
  SDL_FUNCTION(void, SDL_DestroyWindow, (SDL_Window * window), (window)) \
  SDL_FUNCTION(void, SDL_GameControllerClose, (SDL_GameController *gamecontroller), (gamecontroller)) \
  SDL_FUNCTION(Sint16, SDL_GameControllerGetAxis, (SDL_GameController *gamecontroller, SDL_GameControllerAxis axis), (gamecontroller, axis)) \
  SDL_FUNCTION(Uint8, SDL_GameControllerGetButton, (SDL_GameController *gamecontroller, SDL_GameControllerButton button), (gamecontroller, button)) \
  SDL_FUNCTION(SDL_GameController *, SDL_GameControllerOpen, (int joystick_index), (joystick_index)) \
  SDL_FUNCTION(char *, SDL_GetClipboardText, (void), ()) \
  SDL_FUNCTION(const char *, SDL_GetCurrentVideoDriver, (void), ()) \
  SDL_FUNCTION(int, SDL_GetDisplayBounds, (int displayIndex, SDL_Rect * rect), (displayIndex, rect)) \
  SDL_FUNCTION(int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect * rect), (displayIndex, rect)) \
  SDL_FUNCTION(const char *, SDL_GetError, (void), ()) \
  SDL_FUNCTION(Uint32, SDL_GetGlobalMouseState, (int *x, int *y), (x, y)) \
  SDL_FUNCTION(SDL_Keycode, SDL_GetKeyFromScancode, (SDL_Scancode scancode), (scancode)) \
  SDL_FUNCTION(const Uint8 *, SDL_GetKeyboardState, (int *numkeys), (numkeys)) \
  SDL_FUNCTION(SDL_Window *, SDL_GetMouseFocus, (void), ()) \
  SDL_FUNCTION(Uint32, SDL_GetMouseState, (int *x, int *y), (x, y)) \
  SDL_FUNCTION(int, SDL_GetNumVideoDisplays, (void), ()) \
  SDL_FUNCTION(int, SDL_GetRendererInfo, (SDL_Renderer * renderer, SDL_RendererInfo * info), (renderer, info)) \
  SDL_FUNCTION(const char *, SDL_GetScancodeName, (SDL_Scancode scancode), (scancode)) \
  SDL_FUNCTION(int, SDL_GetWindowDisplayIndex, (SDL_Window * window), (window)) \
  SDL_FUNCTION(Uint32, SDL_GetWindowID, (SDL_Window * window), (window)) \
  SDL_FUNCTION(void, SDL_GetWindowPosition, (SDL_Window * window, int *x, int *y), (window, x, y)) \
  SDL_FUNCTION(void, SDL_GetWindowSize, (SDL_Window * window, int *w, int *h), (window, w, h)) \
  SDL_FUNCTION(SDL_bool, SDL_GetWindowWMInfo, (SDL_Window * window, SDL_SysWMinfo * info), (window, info)) \
  SDL_FUNCTION(SDL_bool, SDL_HasClipboardText, (void), ()) \
  SDL_FUNCTION(int, SDL_Init, (Uint32 flags), (flags)) \
  SDL_FUNCTION(int, SDL_InitSubSystem, (Uint32 flags), (flags)) \
  SDL_FUNCTION(SDL_bool, SDL_IsGameController, (int joystick_index), (joystick_index)) \
  SDL_FUNCTION(void, SDL_JoystickClose, (SDL_Joystick *joystick), (joystick)) \
  SDL_FUNCTION(Sint16, SDL_JoystickGetAxis, (SDL_Joystick *joystick, int axis), (joystick, axis)) \
  SDL_FUNCTION(Uint8, SDL_JoystickGetButton, (SDL_Joystick *joystick, int button), (joystick, button)) \
  SDL_FUNCTION(SDL_JoystickID, SDL_JoystickGetDeviceInstanceID, (int device_index), (device_index)) \
  SDL_FUNCTION(Uint8, SDL_JoystickGetHat, (SDL_Joystick *joystick, int hat), (joystick, hat)) \
  SDL_FUNCTION(int, SDL_JoystickNumAxes, (SDL_Joystick *joystick), (joystick)) \
  SDL_FUNCTION(int, SDL_JoystickNumButtons, (SDL_Joystick *joystick), (joystick)) \
  SDL_FUNCTION(int, SDL_JoystickNumHats, (SDL_Joystick *joystick), (joystick)) \
  SDL_FUNCTION(SDL_Joystick *, SDL_JoystickOpen, (int device_index), (device_index)) \
  SDL_FUNCTION(void, SDL_MaximizeWindow, (SDL_Window * window), (window)) \
  SDL_FUNCTION(SDL_AudioDeviceID, SDL_OpenAudioDevice, (const char *device, int iscapture, const SDL_AudioSpec *desired, SDL_AudioSpec *obtained, int allowed_changes), (device, iscapture, desired, obtained, allowed_changes)) \
  SDL_FUNCTION(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on)) \
  SDL_FUNCTION(int, SDL_PeepEvents, (SDL_Event * events, int numevents, SDL_eventaction action, Uint32 minType, Uint32 maxType), (events, numevents, action, minType, maxType)) \
  SDL_FUNCTION(int, SDL_PollEvent, (SDL_Event * event), (event)) \
  SDL_FUNCTION(void, SDL_PumpEvents, (void), ()) \
  SDL_FUNCTION(int, SDL_PushEvent, (SDL_Event * event), (event)) \
  SDL_FUNCTION(void, SDL_RaiseWindow, (SDL_Window * window), (window)) \
  SDL_FUNCTION(int, SDL_RenderClear, (SDL_Renderer * renderer), (renderer)) \
  SDL_FUNCTION(int, SDL_RenderCopy, (SDL_Renderer * renderer, SDL_Texture * texture, const SDL_Rect * srcrect, const SDL_Rect * dstrect), (renderer, texture, srcrect, dstrect)) \
  SDL_FUNCTION(void, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer)) \
  SDL_FUNCTION(void, SDL_RestoreWindow, (SDL_Window * window), (window)) \
  SDL_FUNCTION(int, SDL_SetClipboardText, (const char *text), (text)) \
  SDL_FUNCTION(SDL_bool, SDL_SetHint, (const char *name, const char *value), (name, value)) \
  SDL_FUNCTION(int, SDL_SetTextureScaleMode, (SDL_Texture * texture, SDL_ScaleMode scaleMode), (texture, scaleMode)) \
  SDL_FUNCTION(void, SDL_SetWindowBordered, (SDL_Window * window, SDL_bool bordered), (window, bordered)) \
  SDL_FUNCTION(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags)) \
  SDL_FUNCTION(int, SDL_SetWindowMouseRect, (SDL_Window * window, const SDL_Rect * rect), (window, rect)) \
  SDL_FUNCTION(void, SDL_SetWindowPosition, (SDL_Window * window, int x, int y), (window, x, y)) \
  SDL_FUNCTION(void, SDL_SetWindowResizable, (SDL_Window * window, SDL_bool resizable), (window, resizable)) \
  SDL_FUNCTION(void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h)) \
  SDL_FUNCTION(void, SDL_SetWindowTitle, (SDL_Window * window, const char *title), (window, title)) \
  SDL_FUNCTION(int, SDL_ShowCursor, (int toggle), (toggle)) \
  SDL_FUNCTION(int, SDL_ShowSimpleMessageBox, (Uint32 flags, const char *title, const char *message, SDL_Window *window), (flags, title, message, window)) \
  SDL_FUNCTION(void, SDL_StartTextInput, (void), ()) \
  SDL_FUNCTION(void, SDL_StopTextInput, (void), ()) \
  SDL_FUNCTION(int, SDL_UpdateTexture, (SDL_Texture * texture, const SDL_Rect * rect, const void *pixels, int pitch), (texture, rect, pixels, pitch)) \
  SDL_FUNCTION(void, SDL_WarpMouseInWindow, (SDL_Window * window, int x, int y), (window, x, y)) \
  SDL_FUNCTION(void, SDL_free, (void *mem), (mem)) \
  SDL_FUNCTION(int, SDL_strcmp, (const char *str1, const char *str2), (str1, str2))

// Those that ask about or end what an earlier call started: before the
// library is loaded nothing was started, and they do not load it.
#define KOVA_SDL_FUNCTIONS_IF_LOADED(SDL_FUNCTION) \
  SDL_FUNCTION(void, SDL_Quit, (void), ()) \
  SDL_FUNCTION(void, SDL_QuitSubSystem, (Uint32 flags), (flags)) \
  SDL_FUNCTION(Uint32, SDL_WasInit, (Uint32 flags), (flags))

// Starts loading the library on a spare thread, if it is not loaded yet;
// returns at once. Once loaded, that thread goes on with `thenStart` (a
// part of the library's own start that needs no window); the library's
// calls on other threads wait for it through kitFinishSdlAside.
void kitStartSdlLoadAside(void (*thenStart)() = nullptr);

// Returns once the work begun by kitStartSdlLoadAside is over: doing it
// here when no spare thread has taken it up yet, waiting for it when one
// has. Returns at once when none was begun.
void kitFinishSdlAside();

// For the program's end: drops the work begun aside if no thread has taken
// it up yet, and waits for it if one has, so that it does not run on while
// the program's records are taken down.
void kitEndSdlAside();

// The library is loaded (by the call that needed it, or aside).
bool kitSdlLoaded();

// Loads the library now (waiting for a load begun aside); false with the
// reason in `error` when it cannot be opened or lacks one of the functions.
bool kitLoadSdl(std::string& error);

// The load failed for want of memory (the address space had no room for
// the library or one of its own), not for want of the library.
bool kitSdlLoadRanOutOfMemory();

// The versioned file name the library is opened by.
extern const char* const kKitSdlFileName;
