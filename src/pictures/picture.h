#pragma once
// One numbered picture: an image, movie, capture, window skin, shape or
// text that scripts place over the game. Records live only inside a
// PictureList (the live one and the one of each save snapshot).
//
// Most animated values are a target (what commands set and saves keep) and
// a start (the value when the move began); valueInEffect gives the value
// between them. The record owns its strings, lists and text renderer but no
// kit graph: graphs and cells belong to the picture image cache, and the
// private filtered copy to the filter code, so destroying or copying a
// record never touches the kit.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "media/text_renderer.h"

// One delayed command: the delay left, the operation code, its arguments.
using PictureDelayEntry = std::vector<int32_t>;
// One filter: its kind first, then its values.
using PictureFilter = std::vector<int32_t>;

// Per-channel colour offsets, -255..255.
struct PictureColor {
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
  bool operator==(const PictureColor&) const = default;
};

// A moved picture takes its text renderer along: the list moves records
// when it grows or inserts, and a move that copied three texts of up to
// megabytes each could run out of memory where nothing may throw. Nothing
// reads the record left behind before it is overwritten or destroyed; the
// text's kept drawing moves with it, and the held bytes counted from the
// texts' capacities stay as they were.
struct PictureTextRenderer : TextRenderer {};
static_assert(std::is_nothrow_move_constructible_v<PictureTextRenderer>);

// Packed effect colour with 100 in each channel: no change.
inline constexpr int32_t kNeutralEffectColor = 100 * 65536 + 100 * 256 + 100;

// The kept drawing of a text picture (picture_text_draw.h).
struct PictureTextDrawing;

class Picture {
 public:
  Picture();
  Picture(const Picture&) = default;
  Picture(Picture&&) noexcept = default;
  Picture& operator=(const Picture&) = default;
  Picture& operator=(Picture&& other) noexcept;
  ~Picture() = default;

  // Image and source.
  int32_t graphHandle = 0;
  int32_t previousGraphHandle = 0;
  PictureTextRenderer textRenderer;
  std::vector<int32_t> cellHandles;
  std::string loadedSourceName;
  std::string sourceName;

  // Placement and look.
  double targetX = 0, startX = 0;
  double targetY = 0, startY = 0;
  int32_t targetPattern = 0, startPattern = 0;
  int32_t targetOpacity = 0, startOpacity = 0;
  int32_t targetBlend = 0, startBlend = 0;
  int32_t remainingFrames = 0;
  int32_t totalFrames = 0;
  int32_t targetAngle = 0, startAngle = 0;
  int32_t cellWidth = 0, startCellWidth = 0;
  int32_t cellHeight = 0, startCellHeight = 0;
  double targetZoomX = 0, startZoomX = 0;
  double targetZoomY = 0, startZoomY = 0;
  PictureColor targetColor;
  PictureColor startColor;
  int32_t wrapOffsetX = 0, wrapOffsetY = 0;
  std::array<double, 4> targetCornerX{}, startCornerX{};
  std::array<double, 4> targetCornerY{}, startCornerY{};
  uint8_t isFree = 0;

  // Delayed commands, two parallel lists.
  std::vector<std::vector<std::string>> delayStrings;
  std::vector<PictureDelayEntry> delayQueue;

  // Kind, anchor, number and life.
  uint8_t isText = 0;
  uint8_t isWindow = 0;
  uint8_t followsMap = 0;
  uint8_t tileWindowEdges = 0;
  uint16_t anchor = 0;
  int16_t startAnchor = 0;
  int32_t number = 0;
  int32_t divisionsX = 0, divisionsY = 0;
  uint8_t erasing = 0;
  uint8_t erased = 0;
  uint8_t hidden = 0;

  // Last drawn geometry.
  double drawnLeft = 0, drawnRight = 0, drawnTop = 0, drawnBottom = 0;
  // x of corners 0, 2, 1, 3, then y of corners 0, 1, 2, 3.
  std::array<double, 8> drawnCorners{};

  // Effect state.
  int32_t flashColor = 0, flashTotal = 0, flashRemaining = 0;
  int32_t flashPulseColor = 0, flashPulseTotal = 0, flashPulseRemaining = 0;
  int32_t toneTarget = 0, toneStart = 0, toneTotal = 0, toneRemaining = 0;
  int32_t shiftTargetX = 0, shiftStartX = 0, shiftTargetY = 0, shiftStartY = 0, shiftTotal = 0, shiftRemaining = 0;
  int32_t shakeAmplitudeX = 0, shakeAmplitudeY = 0;
  int32_t shakeCount = 0, shakeHalfPeriod = 0, shakeCounter = 0;
  int32_t pointZoomTargetX = 0, pointZoomStartX = 0, pointZoomTargetY = 0, pointZoomStartY = 0;
  int32_t pointZoomTarget = 0, pointZoomStart = 0, pointZoomTotal = 0, pointZoomRemaining = 0;
  int32_t blinkColor = 0, blinkPeriod = 0, blinkPhase = 0, blinkShape = 0;
  int32_t zoomPulseX = 0, zoomPulseY = 0, zoomPulseCounter = 0, zoomPulseHalfPeriod = 0, zoomPulsePause = 0;
  int32_t autoPatternFrom = 0, autoPatternTo = 0, autoPatternCounter = 0, autoPatternInterval = 0;
  int32_t autoPatternMode = 0, autoPatternCurrent = 0;
  int32_t rotationCentreTargetX = 0, rotationCentreStartX = 0, rotationCentreTargetY = 0;
  int32_t rotationCentreStartY = 0, rotationCentreTotal = 0, rotationCentreRemaining = 0;
  int32_t zoomScaleTargetX = 0, zoomScaleStartX = 0, zoomScaleTargetY = 0, zoomScaleStartY = 0;
  int32_t zoomScaleTotal = 0, zoomScaleRemaining = 0;
  int32_t angleOffsetTarget = 0, angleOffsetStart = 0, angleOffsetTotal = 0, angleOffsetRemaining = 0;
  int32_t opacityOffsetTarget = 0, opacityOffsetStart = 0, opacityOffsetTotal = 0, opacityOffsetRemaining = 0;

  // Origin of the last show and move commands; -1 none.
  int32_t showOriginMap = 0, showOriginEvent = 0, showOriginCommon = 0, showOriginLine = 0;
  int32_t moveOriginMap = 0, moveOriginEvent = 0, moveOriginCommon = 0, moveOriginLine = 0;

  // Shapes, sampling and movies.
  int32_t shapeKind = 0;
  int32_t shapeVariant = 0;
  int32_t shapeFilled = 0;
  int32_t nearestSampling = 0;
  int32_t videoPosition = 0;
  int32_t videoPlaying = 0;
  int32_t videoLoop = 0;
  int32_t videoVolume = 0;
  int32_t videoSpeed = 0;
  int32_t videoReapply = 0;
  uint8_t zoomScaleActive = 0, offsetEffectActive = 0, rotationCentreActive = 0;

  // Filters, mask, capture, cut region.
  std::vector<PictureFilter> filters;
  int32_t filterCopyHandle = -1;
  int32_t originalGraphHandle = -1;
  std::vector<int32_t> originalCellHandles;
  int32_t maskFlag = 0;
  int32_t captureKind = 0;
  int32_t cutActive = 0, cutX = 0, cutWidth = 0, cutY = 0, cutHeight = 0;
  int32_t imageWidth = 0, imageHeight = 0;
  int32_t isVideo = 0;
  int32_t lastDrawnOpacity = 0;

  // The text's drawing as last walked; shared by copies, never saved.
  std::shared_ptr<const PictureTextDrawing> textDrawing;
};

// Stores the reset values in place and empties the delay queue; strings,
// the other lists and the text renderer stay as they are.
void resetPicture(Picture& picture);
// Every effect field from flashColor to opacityOffsetRemaining back to its
// reset value and the three effect flags cleared; filters, movie state,
// the mask flag and the pattern stay.
void resetPictureEffects(Picture& picture);

// The value of an animated value now: target + (start - target) x r / t with
// r = remaining frames when positive, else 0, and t = total frames, at
// least 1. The integer form truncates its division toward zero.
double valueInEffect(double target, double start, int32_t remainingFrames, int32_t totalFrames);
int32_t valueInEffect(int32_t target, int32_t start, int32_t remainingFrames, int32_t totalFrames);
