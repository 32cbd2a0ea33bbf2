#pragma once
// The fixed-width field groups of a saved picture record, written once for
// the three ways they are walked: writing, reading and measuring the
// smallest record of a version. The text, the filter list and what a read
// rebuilds between groups belong to the callers (picture_save.cpp).
//
// `Io` offers u8, u16 and i32 on references, and `whole` on a double: the
// writer stores it truncated toward zero, the reader gives back the whole
// number. Each returns false once the buffer ends; the walk stops there.

#include <cstdint>

#include "pictures/picture.h"
#include "pictures/picture_arithmetic.h"
#include "state/save_buffer.h"

// Versions from which the record holds each later group.
namespace pictureSaveGate {
inline constexpr int16_t effects = 105;       // tone, shift, point zoom
inline constexpr int16_t followsMap = 107;
inline constexpr int16_t corners = 114;       // edges, four corners
inline constexpr int16_t blinkAndOrigins = 115;
inline constexpr int16_t zoomPulse = 116;
inline constexpr int16_t autoPattern = 117;
inline constexpr int16_t shape = 118;
inline constexpr int16_t transforms = 129;    // rotation centre, zoom scale, offsets, sampling
inline constexpr int16_t upgradedTexts = 125; // older texts hold blocks without a length byte
inline constexpr int16_t movie = 135;
inline constexpr int16_t filtersAndCut = 137;
}  // namespace pictureSaveGate

struct PictureRecordWriter {
  bool u8(uint8_t v) { return saveWriteByte(v), true; }
  bool u16(uint16_t v) { return saveWriteInt16(static_cast<int16_t>(v)), true; }
  bool i32(int32_t v) { return saveWriteInt32(v), true; }
  bool whole(double v) { return i32(truncToInt32(v)); }
};

struct PictureRecordReader {
  bool u8(uint8_t& v) { return saveReadByte(v); }
  bool u16(uint16_t& v) {
    int16_t stored = 0;
    if (!saveReadInt16(stored)) return false;
    v = static_cast<uint16_t>(stored);
    return true;
  }
  bool i32(int32_t& v) { return saveReadInt32(v); }
  bool whole(double& v) {
    int32_t stored = 0;
    if (!saveReadInt32(stored)) return false;
    v = stored;
    return true;
  }
};

// Adds up widths only.
struct PictureRecordMeasure {
  int32_t bytes = 0;
  bool u8(uint8_t) { return bytes += 1, true; }
  bool u16(uint16_t) { return bytes += 2, true; }
  bool i32(int32_t) { return bytes += 4, true; }
  bool whole(double) { return bytes += 4, true; }
};

template <class Io, class... Values>
bool transferInts(Io& io, Values&... values) {
  return (io.i32(values) && ...);
}

template <class Io, class P>
bool transferColor(Io& io, P& color) {
  return transferInts(io, color.red, color.green, color.blue);
}

// Number, erase state, anchor and kind.
template <class Io, class P>
bool transferRecordHead(Io& io, P& p) {
  return io.i32(p.number) && io.u8(p.erasing) && io.u8(p.erased) && io.u16(p.anchor) && io.u8(p.isText) &&
         io.u8(p.isWindow);
}

// Position and divisions: what re-creating the image needs.
template <class Io, class P>
bool transferRecordPlacement(Io& io, P& p) {
  return io.whole(p.targetX) && io.whole(p.targetY) && transferInts(io, p.divisionsX, p.divisionsY);
}

// The look targets and the move's time.
template <class Io, class P>
bool transferRecordLook(Io& io, P& p) {
  return transferInts(io, p.targetPattern, p.targetOpacity, p.targetBlend, p.remainingFrames, p.totalFrames) &&
         io.whole(p.targetZoomX) && io.whole(p.targetZoomY) && io.i32(p.targetAngle) &&
         transferColor(io, p.targetColor) && transferColor(io, p.startColor);
}

// Everything later versions added before the filter list, each group from
// its version on. The blink group, the pulse and auto pattern that came
// after it, then the origins: the order in which the format grew.
template <class Io, class P>
bool transferRecordEffects(Io& io, P& p, int16_t version) {
  namespace gate = pictureSaveGate;
  if (version >= gate::effects &&
      !transferInts(io, p.toneTarget, p.toneStart, p.toneRemaining, p.toneTotal, p.shiftTargetX, p.shiftTargetY,
                    p.shiftStartX, p.shiftStartY, p.shiftRemaining, p.shiftTotal, p.pointZoomTargetX,
                    p.pointZoomStartX, p.pointZoomTargetY, p.pointZoomStartY, p.pointZoomRemaining,
                    p.pointZoomTotal, p.pointZoomTarget, p.pointZoomStart))
    return false;
  if (version >= gate::followsMap && !io.u8(p.followsMap)) return false;
  if (version >= gate::corners) {
    if (!io.u8(p.tileWindowEdges) || !io.u8(p.isFree)) return false;
    for (auto* corners : {&p.targetCornerX, &p.targetCornerY})
      for (auto& corner : *corners)
        if (!io.whole(corner)) return false;
  }
  if (version >= gate::blinkAndOrigins) {
    if (!transferInts(io, p.blinkColor, p.blinkPeriod, p.blinkPhase, p.blinkShape)) return false;
    if (version >= gate::zoomPulse &&
        !transferInts(io, p.zoomPulseX, p.zoomPulseY, p.zoomPulseCounter, p.zoomPulseHalfPeriod, p.zoomPulsePause))
      return false;
    if (version >= gate::autoPattern &&
        !transferInts(io, p.autoPatternFrom, p.autoPatternTo, p.autoPatternCounter, p.autoPatternInterval,
                      p.autoPatternMode, p.autoPatternCurrent))
      return false;
    if (!transferInts(io, p.showOriginEvent, p.showOriginCommon, p.showOriginLine, p.moveOriginEvent,
                      p.moveOriginCommon, p.moveOriginLine))
      return false;
  }
  if (version >= gate::shape && !transferInts(io, p.shapeKind, p.shapeVariant, p.shapeFilled)) return false;
  if (version >= gate::transforms &&
      !transferInts(io, p.rotationCentreTargetX, p.rotationCentreStartX, p.rotationCentreTargetY,
                    p.rotationCentreStartY, p.rotationCentreTotal, p.rotationCentreRemaining, p.zoomScaleTargetX,
                    p.zoomScaleStartX, p.zoomScaleTargetY, p.zoomScaleStartY, p.zoomScaleTotal,
                    p.zoomScaleRemaining, p.angleOffsetTarget, p.angleOffsetStart, p.angleOffsetTotal,
                    p.angleOffsetRemaining, p.nearestSampling, p.opacityOffsetTarget, p.opacityOffsetStart,
                    p.opacityOffsetTotal, p.opacityOffsetRemaining))
    return false;
  if (version >= gate::movie &&
      !transferInts(io, p.videoPosition, p.videoPlaying, p.videoLoop, p.videoVolume, p.videoSpeed))
    return false;
  return true;
}

// Mask, capture and cut region, after the filter list.
template <class Io, class P>
bool transferRecordTail(Io& io, P& p) {
  return transferInts(io, p.maskFlag, p.captureKind, p.cutActive, p.cutX, p.cutWidth, p.cutY, p.cutHeight);
}
