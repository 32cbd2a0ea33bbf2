#pragma once
// The fixed keys of the player: F2 copies the pointed-at text, F3 the debug
// window, F4 the window size, F5 the frame-skip level, F7 and F9 the debug
// screens, F8 the title-bar information, F9 cursor clipping, F11 full
// screen (and in test play the data reload), F12 reset to the title, Print
// Screen a screenshot. Each game may switch F4, F5, F8, F11, F12 and the
// screenshot off in its basic data.

#include <cstdint>

// Indexes of the permission bytes in the game's byte settings: a function
// is offered only while its byte is not 0.
namespace functionKeyPermission {
inline constexpr int windowSize = 22;   // F4
inline constexpr int frameSkip = 23;    // F5
inline constexpr int titleInfo = 24;    // F8
inline constexpr int fullScreen = 25;   // F11 outside test play
inline constexpr int reset = 26;        // F12
inline constexpr int screenshot = 27;   // Print Screen
}  // namespace functionKeyPermission

// Once per frame after the frame body, and from the error report's key
// wait while F11 or F12 is held. Reads the pushed flags of inputState.
void handleFunctionKeys();

// The F5 step: the next frame-skip level (0, 1, 2, 0, ...) with its draw
// rate, kept in the settings too.
void advanceFrameSkipLevel();
// The F8 step: the title bar's next mode, (mode + 1) remainder 2 with the
// sign of the dividend, so a pending rewrite (-10) becomes -1.
void advanceTitleBarMode();
