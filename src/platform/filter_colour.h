#pragma once
// The per-pixel colour filters of kitFilterGraph (HSB, invert, levels),
// each over one row at a time so the caller can split a graph by rows.

#include <cstdint>

struct KitHsbFilter {
  bool setHue = false;   // mode 1: every hue becomes the shift
  float hueShift = 0;    // in sixths of a turn, 0..6
  float saturation = 1;  // multiplier of the saturation, 0..5
  bool bright = false;   // whether brightness moves the channels
  uint8_t brightness[256] = {};  // channel after the brightness move
  // The same move as integer maths for the vector forms: channel c becomes
  // (c ^ brightFlip) x brightScale / 255, plus c itself when brightening.
  int brightFlip = 0;
  int brightScale = 255;
};

KitHsbFilter kitMakeHsbFilter(int mode, int hue, int saturation, int brightness);
void kitHsbRow(uint32_t* row, int n, const KitHsbFilter& f);
// The scalar form alone, the reference for the vector one.
void kitHsbRowScalar(uint32_t* row, int n, const KitHsbFilter& f);

// Each colour channel through a table; alpha kept.
void kitChannelTableRow(uint32_t* row, int n, const uint8_t table[256]);
