/*
 * Keeps a DebugLogScroll's top line and left offset inside the text and turns presses and drags on
 * the two bars into new values for them. Every change ends in clampDebugScroll, so topLine stays
 * in 0..maxDebugTopLine and left in 0..maxDebugLeft. Thumbs are never stored; they are worked out
 * from the state on each call. A drag is a press on a thumb, which records the axis and grab
 * offset, then drag calls, then a release.
 */
#include "app/debug_log_scroll.h"

#include <algorithm>

namespace {

// 186: the vertical bar covers x 186 to 199.
constexpr int kVerticalBarLeft = kDebugLogBoxWidth - kDebugScrollBarSize;
// 426: the horizontal bar covers y 426 to 439.
constexpr int kHorizontalBarTop = kDebugLogBoxHeight - kDebugScrollBarSize;

void clampDebugScroll(DebugLogScroll& s) {
  s.topLine = std::clamp(s.topLine, 0, maxDebugTopLine(s));
  s.left = std::clamp(s.left, 0, maxDebugLeft(s));
}

DebugScrollThumb thumbOnTrack(int track, int total, int visible, int position, int maxPosition) {
  // With nothing to scroll, the thumb fills the whole track.
  if (maxPosition <= 0 || total <= 0) return {0, track};
  const int length = std::clamp(static_cast<int>(static_cast<long long>(track) * visible / total),
                                std::min(kDebugThumbMinimum, track), track);
  const int start = static_cast<int>(static_cast<long long>(track - length) * position / maxPosition);
  return {start, length};
}

// The position that puts the thumb's start at `thumbStart` on the track.
int positionForThumb(int thumbStart, const DebugScrollThumb& thumb, int track, int maxPosition) {
  const int room = track - thumb.length;
  // A thumb that fills its track cannot move, so the position is 0.
  if (room <= 0) return 0;
  const long long scaled = static_cast<long long>(std::clamp(thumbStart, 0, room)) * maxPosition;
  // Rounds to the nearest position. In the example above, start 149 gives (149 * 90 + 149) / 299 =
  // 45.
  return static_cast<int>((scaled + room / 2) / room);
}

// A press on one bar, given along its length: -1 for the first arrow, 1 for
// the second, -2 and 2 for the track before and after the thumb, 0 on the
// thumb.
int partOfBar(int along, int barLength, const DebugScrollThumb& thumb) {
  if (along < kDebugScrollBarSize) return -1;
  if (along >= barLength - kDebugScrollBarSize) return 1;
  // Measured from the track's start, the same origin as thumb.start.
  const int onTrack = along - kDebugScrollBarSize;
  if (onTrack < thumb.start) return -2;
  if (onTrack >= thumb.start + thumb.length) return 2;
  return 0;
}

}  // namespace

int maxDebugTopLine(const DebugLogScroll& s) { return std::max(0, s.lineCount - kDebugVisibleLines); }

int maxDebugLeft(const DebugLogScroll& s) { return std::max(0, s.contentWidth - kDebugTextViewWidth); }

void setDebugLogText(DebugLogScroll& s, int lineCount, int contentWidth) {
  s.lineCount = std::max(0, lineCount);
  s.contentWidth = std::max(0, contentWidth);
  // New text always jumps to its last line; left changes only if the new text is too narrow for
  // it.
  s.topLine = maxDebugTopLine(s);
  clampDebugScroll(s);
}

void scrollDebugLog(DebugLogScroll& s, int lines, int pixels) {
  s.topLine += lines;
  s.left += pixels;
  clampDebugScroll(s);
}

void wheelDebugLog(DebugLogScroll& s, int dx, int dy) {
  // One notch with dy 1 moves the top line up by 3; dx 1 moves the text left by 18 pixels.
  scrollDebugLog(s, -dy * kDebugWheelLines, dx * kDebugWheelLines * kDebugColumnStep);
}

DebugScrollThumb debugVerticalThumb(const DebugLogScroll& s) {
  return thumbOnTrack(kDebugVerticalTrack, s.lineCount, kDebugVisibleLines, s.topLine, maxDebugTopLine(s));
}

DebugScrollThumb debugHorizontalThumb(const DebugLogScroll& s) {
  return thumbOnTrack(kDebugHorizontalTrack, s.contentWidth, kDebugTextViewWidth, s.left, maxDebugLeft(s));
}

bool pressDebugLogBars(DebugLogScroll& s, int x, int y) {
  // The vertical bar runs from the top down to the corner square, arrows included.
  if (x >= kVerticalBarLeft && x < kDebugLogBoxWidth && y >= 0 && y < kHorizontalBarTop) {
    const DebugScrollThumb thumb = debugVerticalThumb(s);
    switch (partOfBar(y, kHorizontalBarTop, thumb)) {
      case -1: scrollDebugLog(s, -1, 0); break;
      case 1: scrollDebugLog(s, 1, 0); break;
      case -2: scrollDebugLog(s, -kDebugVisibleLines, 0); break;
      case 2: scrollDebugLog(s, kDebugVisibleLines, 0); break;
      default:
        s.drag = DebugScrollDrag::Vertical;
        // Kept in track coordinates, so while dragging the thumb stays under the same point of the
        // pointer.
        s.dragGrab = y - kDebugScrollBarSize - thumb.start;
        break;
    }
    return true;
  }
  if (y >= kHorizontalBarTop && y < kDebugLogBoxHeight && x >= 0 && x < kVerticalBarLeft) {
    const DebugScrollThumb thumb = debugHorizontalThumb(s);
    switch (partOfBar(x, kVerticalBarLeft, thumb)) {
      case -1: scrollDebugLog(s, 0, -kDebugColumnStep); break;
      case 1: scrollDebugLog(s, 0, kDebugColumnStep); break;
      case -2: scrollDebugLog(s, 0, -kDebugTextViewWidth); break;
      case 2: scrollDebugLog(s, 0, kDebugTextViewWidth); break;
      default:
        s.drag = DebugScrollDrag::Horizontal;
        s.dragGrab = x - kDebugScrollBarSize - thumb.start;
        break;
    }
    return true;
  }
  // The square where the bars meet belongs to neither.
  return x >= kVerticalBarLeft && x < kDebugLogBoxWidth && y >= kHorizontalBarTop && y < kDebugLogBoxHeight;
}

// The thumb's new start is the pointer less the grab offset, mapped back to a position; starts off
// either end of the track are clamped in positionForThumb. With no drag in progress, only the
// clamp runs.
void dragDebugLogBars(DebugLogScroll& s, int x, int y) {
  if (s.drag == DebugScrollDrag::Vertical) {
    const int start = y - kDebugScrollBarSize - s.dragGrab;
    s.topLine = positionForThumb(start, debugVerticalThumb(s), kDebugVerticalTrack, maxDebugTopLine(s));
  } else if (s.drag == DebugScrollDrag::Horizontal) {
    const int start = x - kDebugScrollBarSize - s.dragGrab;
    s.left = positionForThumb(start, debugHorizontalThumb(s), kDebugHorizontalTrack, maxDebugLeft(s));
  }
  clampDebugScroll(s);
}

void releaseDebugLogBars(DebugLogScroll& s) { s.drag = DebugScrollDrag::None; }
