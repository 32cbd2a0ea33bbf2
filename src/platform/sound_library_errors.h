#pragma once
// The system's sound library (ALSA), which the windowing library brings,
// prints every failed probe of a missing sound card on standard error:
// eight lines at each start on a machine without one. Its printer is
// replaced by one that prints nothing, so that such a start says just
// once, in the player's own words, that the game runs without sound.

// Installs the silent printer in the sound library that the windowing
// library `windowingLibrary` (its handle) brought in, or that it would load
// itself once its sound part starts. Called as that library is loaded,
// before any part of it starts.
void kitQuietSoundLibraryErrors(void* windowingLibrary);
