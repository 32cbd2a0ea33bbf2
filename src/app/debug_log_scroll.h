#pragma once
// The scrolling of the debug window's log box: which line is at its top,
// how far its text is moved left, and the two scroll bars with their
// arrows, tracks and thumbs. The text is never wrapped: a long line goes
// on to the right and the horizontal bar reaches it. New text shows its
// last line and keeps the horizontal position.

// The box in window pixels: it starts at the window's top-left corner; the
// vertical bar runs down its right side, the horizontal bar along its
// bottom, with a plain square where they meet.
inline constexpr int kDebugLogBoxWidth = 200;
inline constexpr int kDebugLogBoxHeight = 440;
inline constexpr int kDebugScrollBarSize = 14;
inline constexpr int kDebugLineHeight = 14;
inline constexpr int kDebugTextLeft = 3;
inline constexpr int kDebugTextTop = 2;
// One step of the horizontal arrows and wheel: about a character.
inline constexpr int kDebugColumnStep = 6;
// Lines one notch of the wheel moves.
inline constexpr int kDebugWheelLines = 3;
inline constexpr int kDebugThumbMinimum = 8;

// The lines that fit in full, and the width the text has for itself.
inline constexpr int kDebugVisibleLines =
    (kDebugLogBoxHeight - kDebugScrollBarSize - kDebugTextTop) / kDebugLineHeight;
inline constexpr int kDebugTextViewWidth = kDebugLogBoxWidth - kDebugScrollBarSize - kDebugTextLeft;

enum class DebugScrollDrag { None, Vertical, Horizontal };

struct DebugLogScroll {
  int lineCount = 0;
  int contentWidth = 0;  // pixels of the widest line
  int topLine = 0;
  int left = 0;          // pixels the text is moved left
  DebugScrollDrag drag = DebugScrollDrag::None;
  int dragGrab = 0;      // where the thumb was taken, pixels from its start
};

// A thumb's place along its track, relative to the track's start.
struct DebugScrollThumb {
  int start = 0;
  int length = 0;
};

int maxDebugTopLine(const DebugLogScroll& scroll);
int maxDebugLeft(const DebugLogScroll& scroll);

// New text of `lineCount` lines, the widest `contentWidth` pixels: the last
// line shows, the horizontal position stays where it can.
void setDebugLogText(DebugLogScroll& scroll, int lineCount, int contentWidth);
// Moves by lines and pixels, within the text.
void scrollDebugLog(DebugLogScroll& scroll, int lines, int pixels);
// Wheel notches: dy > 0 turns away from the user (towards the first line),
// dx > 0 to the right.
void wheelDebugLog(DebugLogScroll& scroll, int dx, int dy);

// The tracks lie between the arrows of each bar.
inline constexpr int kDebugVerticalTrack = kDebugLogBoxHeight - 3 * kDebugScrollBarSize;
inline constexpr int kDebugHorizontalTrack = kDebugLogBoxWidth - 3 * kDebugScrollBarSize;
DebugScrollThumb debugVerticalThumb(const DebugLogScroll& scroll);
DebugScrollThumb debugHorizontalThumb(const DebugLogScroll& scroll);

// The left button went down at (x, y) of the window: an arrow steps, the
// track beside the thumb pages, the thumb starts a drag. False when (x, y)
// is on neither bar.
bool pressDebugLogBars(DebugLogScroll& scroll, int x, int y);
// The mouse moved to (x, y) with the button held: a dragged thumb follows.
void dragDebugLogBars(DebugLogScroll& scroll, int x, int y);
void releaseDebugLogBars(DebugLogScroll& scroll);
