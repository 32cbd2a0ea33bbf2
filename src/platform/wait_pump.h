#pragma once
// Internal to the platform layer: the window lends kitWaitMs its event pump,
// so waits keep the window responsive. Nothing outside src/platform
// includes this.

// Pumps the window's events; false once the window has closed.
using KitWaitPump = bool (*)();

// Installs `pump` for waits on the calling thread, the one that runs the
// window; waits on other threads only sleep. nullptr removes it.
void kitSetWaitPump(KitWaitPump pump);
