#pragma once
// The texts the title bar shows, built from plain values so each can be
// checked alone. Titles are built in std::string: a game's title has no
// length limit.

#include <array>
#include <cstdint>
#include <string>

// The information title (F8): drawn and internal frame rates, the
// frame-skip setting, the cursor lock when it is offered.
std::string informationTitleText(int32_t drawnRate, int32_t internalRate, int32_t skipLevel, int32_t clipAllowed,
                                 int32_t clipOn);
// The warning after the window scale changed, with its seconds left.
std::string scaleWarningText(int32_t seconds);
// The longest update time of the recent frames as "<ms>.<tenths>ms"
// followed by a bar that grows with the milliseconds: "|" for each of the
// first ten, then a "■" every third and a "★" every fifth, at most 21 marks.
// A negative first duration counts as 0.
std::string updateTimeText(const std::array<int64_t, 5>& updateTimes);
// The test-play title with every timing figure.
struct TimingTitleValues {
  int32_t drawnRate = 0;
  int64_t drawTimeUs = 0;
  int32_t skipLevel = 0;
  int32_t internalRate = 0;
  int32_t mouseX = 0, mouseY = 0;  // game pixels
  int32_t graphCount = 0;
  int32_t commandSteps = 0;  // the most of the recent frames
  std::string updateTime;    // updateTimeText
};
std::string timingTitleText(const TimingTitleValues& values);
// The replay clock for polls played at 60 a second: "hh:mm:ss".
std::string replayClockText(int32_t playedPolls);
