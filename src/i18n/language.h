#pragma once
// The language every message lookup uses: 0 Japanese, 1 English. Any other
// value leaves the message tables empty, so every lookup shows
// "<ERROR STRING>" until the language is 0 or 1 again.
//
// Set on the main thread only (start-up, reading "Game.dat", loading a
// save); the lookups read it at every call, the download worker's too, so
// it is atomic.

#include <atomic>

extern std::atomic<int> currentLanguage;
