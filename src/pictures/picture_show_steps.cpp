/*
 * Carries out the show steps on one picture record, changing it in place. Steps that refuse a show
 * either call refuse or report and then set erased themselves, and callers test erased to stop.
 * The freeze steps read the old start values, target values and totalFrames, so they must run
 * before new targets are written. loadImageSource fills in the cell size that clampCut and
 * correctForAnchor read. Source bookkeeping goes through the shared releaseCandidates and
 * releaseCandidateNumbers maps, keyed by the loaded source name.
 */
#include "pictures/picture_show_steps.h"

#include <algorithm>
#include <cmath>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/processing_location.h"
#include "core/screen_geometry.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "pictures/picture_image_cache.h"
#include "pictures/picture_keywords.h"
#include "pictures/picture_sources.h"
#include "pictures/picture_values.h"
#include "platform/graph.h"
#include "state/system_state.h"
#include "world/map_state.h"

namespace {

// Both the reported lines and the erased flag are needed: the report tells the user, and erased is
// what stops the caller.
void refuse(Picture& picture, std::string line1, std::string line2, std::string line3) {
  reportError(true, std::move(line1), std::move(line2), std::move(line3));
  picture.erased = 1;
}

// Cuts never raise negative values: such a region derives no graph and so
// draws nothing.
void clampCut(Picture& picture) {
  // The cell size is widened to 64 bits so that width - 1 and width - cutX cannot overflow. For
  // example, with a 100 x 80 cell, cutX 90 and cutWidth 50, cutX stays 90 and cutWidth becomes
  // min(50, 10) = 10, so cellWidth becomes 10.
  const int64_t width = picture.cellWidth, height = picture.cellHeight;
  picture.cutX = static_cast<int32_t>(std::min<int64_t>(picture.cutX, width - 1));
  picture.cutY = static_cast<int32_t>(std::min<int64_t>(picture.cutY, height - 1));
  picture.cutWidth = static_cast<int32_t>(std::min<int64_t>(picture.cutWidth, std::max<int64_t>(width - picture.cutX, 1)));
  picture.cutHeight =
      static_cast<int32_t>(std::min<int64_t>(picture.cutHeight, std::max<int64_t>(height - picture.cutY, 1)));
  picture.cellWidth = std::min(picture.cutWidth, picture.cellWidth);
  picture.cellHeight = std::min(picture.cutHeight, picture.cellHeight);
}

// Subtracting in unsigned arithmetic wraps instead of overflowing; for example, x1 = 10 and x2 = 4
// give -6.
int32_t wrappingDifference(int32_t to, int32_t from) {
  return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

}  // namespace

void resetPictureForShow(Picture& picture, bool window) {
  picture.erased = picture.hidden = picture.erasing = 0;
  picture.isText = 0;
  picture.isWindow = window ? 1 : 0;
  picture.captureKind = -1;
  picture.cutActive = 0;
  // The sampling setting is copied afresh on every show, so a change to the game's setting reaches
  // a picture when it is next shown.
  picture.nearestSampling = systemState.systemValue123;
}

bool passesDivisionLimits(Picture& picture, int32_t& divisionsX, int32_t& divisionsY) {
  // Divisions are raised to 1 even outside test play; only the warning depends on testPlay.
  if (divisionsX < 1 || divisionsY < 1) {
    if (testPlay != 0) {
      reportError(true,
                  formatMessage(translateUtf8(u"[ﾃｽﾄ時専用ｴﾗｰ] ﾋﾟｸﾁｬ %d が分割数(ｻｲｽﾞ)0以下です！ > 横%d 縦%d"),
                                picture.number, divisionsX, divisionsY),
                  translateUtf8(u"ディレイを使用していた場合は↓と位置が変わることがあります"), formatProcessingLocation());
    }
    divisionsX = std::max(divisionsX, 1);
    divisionsY = std::max(divisionsY, 1);
  }
  // The product is taken in 64 bits so that large divisions cannot wrap. For example, 100 x 100 =
  // 10000 is refused, while 99 x 101 = 9999 passes.
  const int64_t cells = int64_t{divisionsX} * divisionsY;
  if (cells >= kMostPictureCells) {
    refuse(picture,
           formatMessage(translateUtf8(u"【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d"), picture.number,
                         divisionsX, divisionsY),
           translateUtf8(u"このピクチャは表示されません。分割数は1万個以内にしてください！"), formatProcessingLocation());
    return false;
  }
  // The new cells are counted on top of every graph the kit already holds. This refusal gives the
  // graph-limit report rather than calling refuse, but it still erases the picture.
  if (kitGetGraphCount() + cells >= kMostKitGraphs) {
    reportGraphLimit();
    picture.erased = 1;
    return false;
  }
  return true;
}

void reportGraphLimit() {
  reportError(true,
              translateUtf8(u"総スプライト数が32000を超えました！\u3000これ以上は正常に表示されません。"
                            u"表示中のピクチャや、ピクチャの分割数を減らしてください"),
              formatProcessingLocation(), "");
}

MapShift followMap(Picture& picture, int32_t blendWord, uint8_t relative) {
  const MapShift origin{mapState.displayX / 4, mapState.displayY / 4};
  MapShift shift;
  // Bit 8 turns following on, and the origin is added unless a relative show continues an existing
  // follow. When following stops, only a relative show subtracts the origin, because its start
  // already contains it; an absolute show that stops following gets no shift.
  if (blendWord & 0x100) {
    if (!(relative != 0 && picture.followsMap != 0)) shift = origin;
    picture.followsMap = 1;
  } else if (picture.followsMap != 0) {
    picture.followsMap = 0;
    if (relative != 0) shift = {-origin.x, -origin.y};
  }
  return shift;
}

bool loadImageSource(Picture& picture, int32_t divisionsX, int32_t divisionsY, std::string& source) {
  CutKeyword cut;
  // The cut prefix is stripped first, so the keyword test and the load see the bare name.
  if (parseCutKeyword(source, cut)) {
    picture.cutActive = 1;
    picture.cutX = cut.x1;
    // The region's width and height are end minus start; for example, a cut from x 10 to x 60
    // gives cutWidth 50.
    picture.cutWidth = wrappingDifference(cut.x2, cut.x1);
    picture.cutY = cut.y1;
    picture.cutHeight = wrappingDifference(cut.y2, cut.y1);
    source = cut.source;
  }
  if (source.starts_with(kScreenshotKeyword)) {
    picture.captureKind = 2;
    systemState.screenCaptureRequested = 1;
    if (systemState.captureScreen(2) == 1) releasePictureImage(source);
    // Before the first frame is drawn there may be nothing to load; the
    // picture still shows the capture once there is one.
    loadPictureSource(picture, divisionsX, divisionsY, source);
  } else if (!loadPictureSource(picture, divisionsX, divisionsY, source)) {
    // No report is made here; the loader reports missing or unusable files itself.
    picture.erased = 1;
    return false;
  }
  // Clamping must follow the load, because it reads the cell size that the load has just set.
  if (picture.cutActive != 0) clampCut(picture);
  return true;
}

bool giveUpOldSource(Picture& picture, const std::string& source) {
  // Showing the same source again marks nothing, so the picture keeps its image.
  if (source == picture.sourceName) return false;
  if (!picture.loadedSourceName.empty()) {
    // The name that was actually loaded is marked, and the picture's number records which picture
    // gave it up.
    releaseCandidates[picture.loadedSourceName] = 1;
    releaseCandidateNumbers[picture.loadedSourceName] = picture.number;
  }
  return true;
}

void takeSourceName(Picture& picture, const std::string& source) {
  picture.sourceName = source;
  picture.loadedSourceName = picture.sourceName;
  // The name is withdrawn in case any picture marked it earlier, so an image that is still shown
  // is not released.
  if (!picture.sourceName.empty()) releaseCandidates.erase(picture.sourceName);
}

int32_t freezeRemainingFrames(Picture& picture) {
  // The sum is taken in 64 bits so that subtracting frameUnit near INT32_MIN cannot overflow. For
  // example, with a frameUnit of 1, 3 remaining becomes 2 and 0 becomes -1.
  const int64_t remaining = std::max<int64_t>(int64_t{picture.remainingFrames} - frameUnit, -1);
  picture.remainingFrames = static_cast<int32_t>(remaining);
  return picture.remainingFrames;
}

void freezeLook(Picture& picture, int32_t remaining) {
  // Pattern and blend are not carried forward here; they keep their old start values.
  const int32_t total = picture.totalFrames;
  picture.startZoomX = valueInEffect(picture.targetZoomX, picture.startZoomX, remaining, total);
  picture.startZoomY = valueInEffect(picture.targetZoomY, picture.startZoomY, remaining, total);
  picture.startAngle = valueInEffect(picture.targetAngle, picture.startAngle, remaining, total);
  picture.startOpacity = valueInEffect(picture.targetOpacity, picture.startOpacity, remaining, total);
  picture.startColor.red = valueInEffect(picture.targetColor.red, picture.startColor.red, remaining, total);
  picture.startColor.green = valueInEffect(picture.targetColor.green, picture.startColor.green, remaining, total);
  picture.startColor.blue = valueInEffect(picture.targetColor.blue, picture.startColor.blue, remaining, total);
}

void settleLook(Picture& picture) {
  picture.startPattern = picture.targetPattern;
  picture.startOpacity = picture.targetOpacity;
  picture.startBlend = picture.targetBlend;
  picture.startZoomX = picture.targetZoomX;
  picture.startZoomY = picture.targetZoomY;
  picture.startAngle = picture.targetAngle;
  picture.startColor = picture.targetColor;
}

void freezeCorners(Picture& picture, int32_t remaining) {
  for (size_t i = 0; i < 4; ++i) {
    // Only a positive remainder means that a move is still running and a part-way value applies.
    if (remaining > 0) {
      picture.startCornerX[i] = std::trunc(
          valueInEffect(picture.targetCornerX[i], picture.startCornerX[i], remaining, picture.totalFrames));
      picture.startCornerY[i] = std::trunc(
          valueInEffect(picture.targetCornerY[i], picture.startCornerY[i], remaining, picture.totalFrames));
    } else {
      picture.startCornerX[i] = picture.targetCornerX[i];
      picture.startCornerY[i] = picture.targetCornerY[i];
    }
  }
}

void correctForAnchor(Picture& picture, int32_t anchor) {
  const AnchorOffset from = pictureAnchorOffset(picture.startAnchor, picture.cellWidth, picture.cellHeight);
  const AnchorOffset to = pictureAnchorOffset(anchor, picture.cellWidth, picture.cellHeight);
  // The offset difference is formed in 64 bits and then scaled by zoom. For example, going from
  // anchor offset x 0 to x 32 at zoom 200 gives a shift of -64, so startX grows by 64.
  const float shiftX = static_cast<float>((int64_t{from.x} - to.x) * (picture.startZoomX / 100.0));
  const float shiftY = static_cast<float>((int64_t{from.y} - to.y) * (picture.startZoomY / 100.0));
  picture.startX -= std::trunc(shiftX);
  picture.startY -= std::trunc(shiftY);
}

void setLookTargets(Picture& picture, int32_t pattern, int32_t opacity, int32_t blendIndex, int32_t color) {
  if (pattern != kPictureKeepValue) picture.targetPattern = pattern;
  if (opacity != kPictureKeepValue) picture.targetOpacity = opacity;
  if (blendIndex != kPictureKeepBlend) picture.targetBlend = blendIndex;
  // Colour has no keep value; setting the keep bit keeps it, whatever the other bits hold.
  if (!(color & kPictureKeepColorBit)) picture.targetColor = decodePictureColor(color);
}

bool passesPatternCheck(Picture& picture) {
  const int64_t cells = static_cast<int64_t>(picture.cellHandles.size());
  // A picture with no cells lets any pattern pass, and a pattern equal to the cell count passes.
  // For example, with 4 cells, pattern 4 passes and pattern 5 is refused. A refusal here does not
  // erase the picture.
  if (cells < 1 || picture.targetPattern <= cells) return true;
  reportError(true,
              formatMessage(translateUtf8(u"ｴﾗｰ【ピクチャ】パターン番号が大きすぎます！ >ID%d パターン%d(Max%d)"),
                            picture.number, picture.targetPattern, static_cast<int32_t>(cells)),
              translateUtf8(u"※ディレイが設定されていた場合は、↓の位置とは異なります"), formatProcessingLocation());
  return false;
}

void setStartValues(Picture& picture, bool heldGraph, int32_t startAngle, int32_t color) {
  // The anchor and cell size are recorded even when a graph is held, so the next correctForAnchor
  // measures from this show.
  picture.startAnchor = static_cast<int16_t>(picture.anchor);
  picture.startCellWidth = picture.cellWidth;
  picture.startCellHeight = picture.cellHeight;
  if (heldGraph) return;
  // The keep forms of pattern and blend never reach a start value: the
  // start takes the target they kept.
  picture.startPattern = picture.targetPattern;
  // Opacity always starts at 0 here, while the colour start is left alone when the keep bit is
  // set.
  picture.startOpacity = 0;
  picture.startBlend = picture.targetBlend;
  picture.startZoomX = picture.targetZoomX;
  picture.startZoomY = picture.targetZoomY;
  picture.startAngle = startAngle;
  if (!(color & kPictureKeepColorBit)) picture.startColor = picture.targetColor;
}
