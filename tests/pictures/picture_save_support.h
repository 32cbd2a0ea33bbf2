#pragma once
// Saved picture records made by code: a record laid out byte by byte for
// any save version, with every group of fields present from its version
// on, and pictures with every saved field given a value of its own.

#include <cstdint>
#include <string>
#include <vector>

#include "../state/save_bytes.h"
#include "pictures/picture.h"

// One record as a save file of some version holds it. The group vectors
// hold the int32 fields of each group in file order; the defaults are a
// new picture's.
struct HandRecord {
  int32_t number = 1;
  uint8_t erasing = 0, erased = 0;
  int16_t anchor = 0;
  uint8_t isText = 0, isWindow = 0;
  std::string text = "a.png";
  int16_t textLength = -2;  // -2: the text's own length
  std::vector<int32_t> placement{0, 0, 1, 1};  // x, y, divisions
  // pattern, opacity, blend, remaining, total, zoom x, zoom y, angle, colours
  std::vector<int32_t> look{1, 255, 0, -1, 0, 100, 100, 0, 0, 0, 0, 0, 0, 0};
  std::vector<int32_t> effects{kNeutralEffectColor, kNeutralEffectColor, 0, 0, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 0, 0, 0, 100, 100};  // tone, shift, point zoom
  uint8_t followsMap = 0, tileWindowEdges = 0, isFree = 0;
  std::vector<int32_t> corners = std::vector<int32_t>(8, 0);
  std::vector<int32_t> blink{0, 0, 0, 0};
  std::vector<int32_t> zoomPulse{0, 0, 0, 0, 0};
  std::vector<int32_t> autoPattern{0, 0, 0, 0, 0, 0};
  std::vector<int32_t> origins{-1, -1, -1, -1, -1, -1};
  std::vector<int32_t> shape{-1, -1, 1};
  std::vector<int32_t> transforms{0, 0, 0, 0, 0, 0, 100, 100, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<int32_t> movie{-1, -1, 0, 100, 100};
  std::vector<std::vector<int32_t>> filters;
  int32_t filterCount = -2;  // -2: the list's own count
  std::vector<int32_t> tail{0, 0, 0, 0, 0, 0, 0};  // mask, capture, cut

  static void ints(SaveBytes& b, const std::vector<int32_t>& values) {
    for (int32_t v : values) b.i32(v);
  }

  void appendTo(SaveBytes& b, int16_t version) const {
    b.i32(number).u8(erasing).u8(erased).i16(anchor).u8(isText).u8(isWindow);
    b.i16(textLength == -2 ? static_cast<int16_t>(text.size() + 1) : textLength);
    b.bytes.insert(b.bytes.end(), text.begin(), text.end());
    b.u8(0);
    ints(b, placement);
    ints(b, look);
    if (version >= 105) ints(b, effects);
    if (version >= 107) b.u8(followsMap);
    if (version >= 114) {
      b.u8(tileWindowEdges).u8(isFree);
      ints(b, corners);
    }
    if (version >= 115) {
      ints(b, blink);
      if (version >= 116) ints(b, zoomPulse);
      if (version >= 117) ints(b, autoPattern);
      ints(b, origins);
    }
    if (version >= 118) ints(b, shape);
    if (version >= 129) ints(b, transforms);
    if (version >= 135) ints(b, movie);
    if (version >= 137) {
      b.i32(filterCount == -2 ? static_cast<int32_t>(filters.size()) : filterCount);
      for (const auto& filter : filters) {
        b.i32(static_cast<int32_t>(filter.size()));
        ints(b, filter);
      }
      ints(b, tail);
    }
  }
};

// A pictures section: the count, then the records.
inline std::vector<uint8_t> handSection(const std::vector<HandRecord>& records, int16_t version,
                                        int16_t count = -2) {
  SaveBytes b;
  b.i16(count == -2 ? static_cast<int16_t>(records.size()) : count);
  for (const HandRecord& r : records) r.appendTo(b, version);
  return b.bytes;
}

// Every saved field of a picture set to a value a command could have left,
// most of them different from each other and from their defaults; x 10.75
// and y -3.5 test the truncation of doubles.
inline Picture everySavedFieldSet(int32_t number, const std::string& source) {
  Picture p;
  int32_t next = number * 1000;
  auto v = [&next] { return ++next; };
  p.number = number;
  p.erasing = 1;
  p.anchor = 4;
  p.sourceName = source;
  p.targetX = 10.75;
  p.targetY = -3.5;
  p.divisionsX = 2;
  p.divisionsY = 3;
  p.targetPattern = 2;
  p.targetOpacity = 200;
  p.targetBlend = 3;
  p.remainingFrames = 17;
  p.totalFrames = 30;
  p.targetZoomX = 150;
  p.targetZoomY = 75;
  p.targetAngle = 900;
  for (PictureColor* c : {&p.targetColor, &p.startColor}) *c = {v() % 255, -(v() % 255), v() % 255};
  for (int32_t* f : {&p.toneTarget, &p.toneStart, &p.toneRemaining, &p.toneTotal, &p.shiftTargetX, &p.shiftTargetY,
                     &p.shiftStartX, &p.shiftStartY, &p.shiftRemaining, &p.shiftTotal, &p.pointZoomTargetX,
                     &p.pointZoomStartX, &p.pointZoomTargetY, &p.pointZoomStartY, &p.pointZoomRemaining,
                     &p.pointZoomTotal, &p.pointZoomTarget, &p.pointZoomStart, &p.blinkColor, &p.blinkPeriod,
                     &p.blinkPhase, &p.zoomPulseX, &p.zoomPulseY, &p.zoomPulseCounter, &p.zoomPulseHalfPeriod,
                     &p.zoomPulsePause, &p.autoPatternFrom, &p.autoPatternTo, &p.autoPatternCounter,
                     &p.autoPatternInterval, &p.autoPatternCurrent, &p.showOriginEvent, &p.showOriginCommon,
                     &p.showOriginLine, &p.moveOriginEvent, &p.moveOriginCommon, &p.moveOriginLine,
                     &p.shapeVariant, &p.rotationCentreTargetX, &p.rotationCentreStartX,
                     &p.rotationCentreTargetY, &p.rotationCentreStartY, &p.rotationCentreTotal,
                     &p.rotationCentreRemaining, &p.zoomScaleTargetX, &p.zoomScaleStartX, &p.zoomScaleTargetY,
                     &p.zoomScaleStartY, &p.zoomScaleTotal, &p.zoomScaleRemaining, &p.angleOffsetTarget,
                     &p.angleOffsetStart, &p.angleOffsetTotal, &p.angleOffsetRemaining, &p.opacityOffsetTarget,
                     &p.opacityOffsetStart, &p.opacityOffsetTotal, &p.opacityOffsetRemaining, &p.videoPosition,
                     &p.videoVolume, &p.videoSpeed, &p.cutX, &p.cutWidth, &p.cutY, &p.cutHeight})
    *f = v();
  p.blinkShape = 1;
  p.autoPatternMode = -2;
  p.followsMap = 1;
  p.tileWindowEdges = 1;
  for (size_t i = 0; i < 4; ++i) {
    p.targetCornerX[i] = 10.0 * static_cast<double>(i) + 0.5;
    p.targetCornerY[i] = -7.0 * static_cast<double>(i);
  }
  p.shapeKind = 2;
  p.shapeFilled = 0;
  p.nearestSampling = 1;
  p.videoPlaying = 0;
  p.videoLoop = 1;
  p.filters = {{0, 30, 10, 20, 0}, {2, 7, 0, 0, 0}, {3, 0, 0, 0, 0}, {5, 10, 200, 20, 240}};
  p.maskFlag = 1;
  p.captureKind = -1;
  p.cutActive = 1;
  return p;
}
