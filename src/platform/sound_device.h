#pragma once
// The audio device, opened by kitInit and closed by kitEnd. While it is open
// a thread of its own mixes every playing voice; until then sounds can be
// loaded and commanded, and tests pull the mix with kitMixSound.

// Opens the default device at 48 kHz stereo (another rate when the device
// insists) and starts mixing. A machine without sound still runs: the mix
// then goes nowhere, in real time. Throws std::bad_alloc, with the device
// closed again, when no thread can be started to mix.
void kitOpenSoundDevice();
void kitCloseSoundDevice();
// True while a real device plays the mix.
bool kitIsSoundDeviceOpen();
