#pragma once
// The demo game's sounds, made by code: a short theme that loops after its
// intro, and a chime for the decide key. Both are WAV files; the theme's
// sampler chunk holds its loop.

#include <cstdint>
#include <string>
#include <vector>

#include "data/common_events.h"

// File names below the data folder, as the System Database lists them.
inline constexpr char kDemoThemeFile[] = "BGM/demo_theme.wav";
inline constexpr char kDemoDecideFile[] = "SE/decide.wav";
// Their items in the System Database's lists.
inline constexpr int32_t kDemoThemeItem = 0;
inline constexpr int32_t kDemoDecideItem = 0;

inline constexpr int kDemoSoundRate = 22050;
// The theme's intro, played once before the loop.
inline constexpr int kDemoThemeIntroFrames = kDemoSoundRate / 2;

std::vector<uint8_t> makeDemoTheme();
std::vector<uint8_t> makeDemoDecideChime();

// The auto-start common event that sets the decide sound of choices,
// starts the theme and plays the chime once, then lets go.
CommonEvent makeDemoMusicEvent();

// Writes both files into gameFolder + "Data/". False (with `error` set) on
// failure.
bool writeDemoSounds(const std::string& gameFolder, std::string* error);
