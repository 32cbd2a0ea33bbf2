#pragma once
// What the system variables of sound do to the playing BGM (kind 0) and BGS
// (kind 1). The game state keeps the saved values; these act on what plays.

#include <cstdint>

// Variables 95 and 97: the volume in percent before the master volume;
// glides there over 3 frames unless a fade runs.
void setPlayingSoundVolume(int kind, int32_t percent);
// Variables 100 and 101, for the live state: the master volume, applied at
// the next update unless a fade runs.
void setMasterSoundVolume(int kind, int32_t percent);
// Variables 96 and 98: the tempo in percent, as the playing frequency; 0 or
// less plays the sound at its own rate.
int32_t playingSoundTempo(int kind);
void setPlayingSoundTempo(int kind, int32_t percent);
