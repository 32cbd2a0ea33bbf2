#pragma once
// Show commands over a range of picture numbers, first to last: every
// number gets the same show. Each finds or creates its picture in the
// sorted picture list, hands it to the show set-up, records where the
// command came from and rebuilds the list's index once at the end.
//
// Ranges of 10,000 numbers and more are warned about but shown. A range
// never makes the list hold more than kPictureRecordCap records (the most
// a save can carry): creation stops there with one report, and from then
// on only numbers that already have a picture get the show.

#include <cstdint>
#include <string>

#include "pictures/picture.h"

// |first - last| from which a range show is warned about.
inline constexpr int64_t pictureRangeWarningLimit = 9999;
// The most records the picture list takes from range shows and copies.
inline constexpr int64_t kPictureRecordCap = 32767;

// An image, capture, window skin or shape: kind 4 when windowOrShape.
void showPictureRange(const int32_t& first, const int32_t& last, const std::string& source,
                      const int32_t& divisionsX, const int32_t& divisionsY, const int32_t& x, const int32_t& y,
                      const int32_t& pattern, const int32_t& opacity, const int32_t& blendWord,
                      const int32_t& frames, const int32_t& zoomX, const int32_t& zoomY, const int32_t& angle,
                      const int32_t& anchor, const int32_t& color, const int32_t& delay, const uint8_t& relative,
                      uint8_t windowOrShape);

// An image in four free corners.
void showPictureRangeFree(const int32_t& first, const int32_t& last, const std::string& source,
                          const int32_t& divisionsX, const int32_t& divisionsY, const int32_t& x1,
                          const int32_t& y1, const int32_t& x2, const int32_t& y2, const int32_t& x3,
                          const int32_t& y3, const int32_t& x4, const int32_t& y4, const int32_t& pattern,
                          const int32_t& opacity, const int32_t& blendWord, const int32_t& frames,
                          const int32_t& zoomX, const int32_t& zoomY, const int32_t& angle, const int32_t& anchor,
                          const int32_t& color, const int32_t& delay, const uint8_t& relative);

// A text.
void showPictureRangeText(const int32_t& first, const int32_t& last, const std::string& text, const int32_t& x,
                          const int32_t& y, const int32_t& pattern, const int32_t& opacity,
                          const int32_t& blendWord, const int32_t& frames, const int32_t& zoomX,
                          const int32_t& zoomY, const int32_t& angle, const int32_t& anchor, const int32_t& color,
                          const int32_t& delay, const uint8_t& relative);

// Records the running command (map, event, common event, line) as where
// the picture was shown.
void setPictureShowOrigin(Picture& picture);

// The one report of a range or copy that reached kPictureRecordCap.
void reportPictureRecordCap(int32_t first, int32_t last);
