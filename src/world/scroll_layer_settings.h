#pragma once
// The saved settings behind the panorama and the fog, the same for both:
// the number (system variables 66 and 61), the speeds, the parallax
// divisor, the file text (system strings 30 and 31) and the flag that a
// new file text waits.

#include <cstdint>
#include <string>

struct LayerSettings {
  int32_t& number;
  int32_t& speedX;
  int32_t& speedY;
  int32_t& divisor;
  std::string& fileText;
  uint8_t& fileChanged;
  bool fog;
};

LayerSettings panoramaSettings();
LayerSettings fogSettings();
