#pragma once
// The display libraries that the windowing library tries as it starts
// print their complaints on standard error: a start where no Wayland
// compositor answers adds "XDG_RUNTIME_DIR is invalid or not set" to the
// player's own line. Their printer is replaced by one that passes them to
// the kit's log (kept in test play) instead of the terminal.

// Installs the printer in the Wayland client library that the windowing
// library `windowingLibrary` (its handle) brought in. Called as that
// library is loaded, before any part of it starts.
void kitQuietDisplayLibraryErrors(void* windowingLibrary);
