/*
 * Reads the movement and animation settings from the loaded basic game data, giving 0 or a
 * supplied default when an index lies past the stored settings. Slide speeds come from per-speed
 * short settings two indexes apart, and animation intervals come from a table that the first call
 * scales once for five-pattern games; resetAnimationIntervals restores it.
 */
#include "world/world_settings.h"

#include <algorithm>
#include <array>

#include "data/game_basic_data.h"

namespace {

constexpr int kGraphicDirectionsSetting = 1;
constexpr int kMovementDirectionsSetting = 2;
constexpr int kLoopAnimationSetting = 34;
constexpr std::array<int32_t, 7> kBaseIntervals{0, 6, 10, 16, 24, 60, 84};

std::array<int32_t, 7> intervals = kBaseIntervals;
bool intervalsScaled = false;

int byteSetting(int index) {
  const auto& bytes = gameBasicData.byteSettings;
  return index < static_cast<int>(bytes.size()) ? bytes[static_cast<size_t>(index)] : 0;
}

int shortSetting(int index, int fallback) {
  const auto& shorts = gameBasicData.shortSettings;
  return index < static_cast<int>(shorts.size()) ? shorts[static_cast<size_t>(index)] : fallback;
}

int32_t speedIndex(int32_t moveSpeed) { return std::clamp(moveSpeed, 0, 6); }

}  // namespace

int32_t patternCount() { return byteSetting(gameSetting::patternCount); }
bool eightDirectionGraphicsSetting() { return byteSetting(kGraphicDirectionsSetting) == 8; }
int32_t movementDirections() { return byteSetting(kMovementDirectionsSetting); }
int32_t halfStepSetting() { return byteSetting(gameSetting::halfStepSetting) == 1 ? 1 : 0; }
bool twoRowSetting() { return byteSetting(gameSetting::twoRowSetting) == 1; }
bool loopAnimationSetting() { return byteSetting(kLoopAnimationSetting) != 0; }
int32_t worldDataVersion() { return shortSetting(gameSetting::dataVersion, 10000); }

int32_t heroSlideSpeed(int32_t moveSpeed) {
  // Speed s reads the setting at base + 2 * s and defaults to 1 << s; e.g. speed 3 with no setting
  // gives 8.
  return shortSetting(gameSetting::moveSpeedsA + 2 * speedIndex(moveSpeed), 1 << speedIndex(moveSpeed));
}

int32_t eventSlideSpeed(int32_t moveSpeed) {
  return shortSetting(gameSetting::moveSpeedsB + 2 * speedIndex(moveSpeed), 1 << speedIndex(moveSpeed));
}

double animationInterval(int32_t animSpeed) {
  // The scaling runs once, on the first call, with the pattern count of that moment; a later
  // change is not seen until resetAnimationIntervals.
  if (!intervalsScaled) {
    intervalsScaled = true;
    // With five patterns, entries 1 to 4 are halved, entry 5 becomes two thirds and entry 6 three
    // quarters; e.g. 60 becomes 40 and 84 becomes 63.
    if (patternCount() == 5) {
      for (size_t i = 1; i <= 4; ++i) intervals[i] = kBaseIntervals[i] / 2;
      intervals[5] = kBaseIntervals[5] * 2 / 3;
      intervals[6] = kBaseIntervals[6] * 3 / 4;
    }
  }
  return intervals[static_cast<size_t>(std::clamp(animSpeed, 0, 6))];
}

void resetAnimationIntervals() {
  intervals = kBaseIntervals;
  intervalsScaled = false;
}
