#pragma once
// Filters that change a graph's pixels in place (a derived graph filters
// only its rectangle). Units are given in README.md.

#include <cstdint>

enum KitFilterType : int {
  kKitFilterGauss = 1,  // p1 pixel width (8, 16, 32), p2 strength (100 = 1 pixel)
  kKitFilterHsb = 5,    // p1 0 turn hue / 1 set hue, p2 hue degrees, p3 saturation, p4 brightness
  kKitFilterInvert = 6,
  kKitFilterLevel = 7,  // p1 input min, p2 input max, p3 gamma (100 = 1.0), p4 output min, p5 output max
};

// 0 on success, -1 for a bad graph or an unknown filter.
int kitFilterGraph(int32_t graph, int type, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0, int p5 = 0);
