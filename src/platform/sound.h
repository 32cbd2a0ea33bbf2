#pragma once
// The kit's sounds: loading from memory or by file name, playing once or
// looping with sample-exact loop points, level, playback frequency, seeking.
// A sound handle plays one voice; kitDuplicateSound makes another handle
// that plays the same data on its own voice. Handles are kit handles (never
// 0, never reused in a run, -1 for failure) and kitReleaseHandle releases
// them like any other.
//
// Positions and lengths in milliseconds count at the file's own rate,
// whatever the playback frequency. Sample positions count frames of the
// file (one sample per channel).
//
// Main thread only. See src/platform/README.md for the volume curves.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---- Settings for the loads that follow.
// 0: decoded into memory at load (quick to start, for effects); 1, 2 and 3:
// kept as the file and decoded while playing (for music). 0, or -1 for
// another value.
int kitSetSoundStorageType(int type);
int kitGetSoundStorageType();
// Non-zero: loop points in the file's comments ("LOOPSTART=", "LOOPLENGTH=")
// and loop files are not applied.
int kitIgnoreSoundLoopInfo(int ignore);

// A handle for Ogg Vorbis, Ogg Opus or WAV bytes (copied), or -1 when they
// are no sound the kit reads. The last two arguments exist for the
// original signature and are ignored.
int32_t kitLoadSoundFromMemory(const void* bytes, size_t size, int maxVoices = 3, int unused = -1);
// The same for bytes the sound shares rather than copies: a piece of music
// is some hundred kilobytes, and a copy is as many fresh pages.
int32_t kitLoadSoundFromBytes(std::shared_ptr<const std::vector<uint8_t>> bytes);
// Loads a sound file through the kit's file reader (the game's file layer
// once the game installs it, see kitSetFileReader). While loop information
// is heeded and the file sets no loop points, a loop file beside it is
// consulted through the reader installed here; when one gives loop points,
// a sound that would have been decoded into memory is decoded while
// playing instead.
int32_t kitLoadBgm(const std::string& path);
// Reads the loop file that belongs to a sound file: true with the start and
// end in samples.
using KitLoopFileReader = bool (*)(const std::string& soundPath, int64_t& start, int64_t& end);
// Returns the reader it replaces.
KitLoopFileReader kitSetLoopFileReader(KitLoopFileReader reader);

// A new handle on the same data, with the original's level, frequency and
// loop points, stopped at the beginning. -1 for an invalid handle.
int32_t kitDuplicateSound(int32_t sound, int unused = 1);

// type 1: once, in the background; 3: looping; 0 plays once too (nothing
// here waits for a sound). fromTop 1: from the beginning; 0: from the
// current position (from the beginning when the sound ran to its end).
int kitPlaySound(int32_t sound, int type, int fromTop);
// Stops where it is; a later play from the current position goes on there.
int kitStopSound(int32_t sound, int unused = 0);
// 1 playing, 0 stopped, -1 not a sound handle.
int kitIsSoundPlaying(int32_t sound);

// Level 0 (silent) to 255 (full), clamped; changes glide over a few ms.
int kitSetSoundVolume(int level, int32_t sound);
int kitGetSoundVolume(int32_t sound);
// Playback frequency in Hz (the sound plays faster and higher above its own
// rate); 0 or less: the file's own rate. Clamped to 16 times the mix rate.
int kitSetSoundFrequency(int hz, int32_t sound);
// The playback frequency now; right after loading, the file's own rate.
int kitGetSoundFrequency(int32_t sound);

// Where a looping sound goes back to, in ms or in samples.
int kitSetSoundLoopPointMs(int64_t ms, int32_t sound);
int kitSetSoundLoopPointSamples(int64_t sample, int32_t sound);
// Where a looping sound wraps, in samples; 0 or less: the end.
int kitSetSoundLoopEnd(int64_t sample, int32_t sound);
int64_t kitGetSoundLoopPointSamples(int32_t sound);
int64_t kitGetSoundLoopEndSamples(int32_t sound);

int kitSeekSound(int64_t ms, int32_t sound);
int kitSeekSoundSamples(int64_t sample, int32_t sound);
// -1 for an invalid handle.
int64_t kitGetSoundPosition(int32_t sound);
int64_t kitGetSoundPositionSamples(int32_t sound);
int64_t kitGetSoundLength(int32_t sound);
int64_t kitGetSoundLengthSamples(int32_t sound);

// Releases every sound handle.
int kitDeleteAllSounds(int logOut = 0);
int kitGetSoundCount();

// The linear gain of a level under the curve in use (kitUseOldVolumeCurve).
float kitSoundGain(int level);

// ---- Mixing without a device (tests, tools). Mixes `frames` stereo frames
// of every playing sound into `out` (interleaved floats). -1 while the
// audio device runs: then its own thread mixes.
int kitMixSound(float* out, int frames);
// The rate sounds are mixed at; changing it is refused (-1) while the device
// runs, which sets its own.
int kitSetSoundMixRate(int hz);
int kitGetSoundMixRate();

// Records every call that changes a sound, one line each, such as
// "play 12 3 1" or "volume 12 125" (see sound.cpp), for frame traces in
// tests. Null stops recording.
void kitRecordSoundCalls(std::vector<std::string>* log);
