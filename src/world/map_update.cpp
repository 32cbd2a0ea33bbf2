/*
 * Advances the map by one frame. updateMap applies any pending page refresh, steps the display
 * scroll on each axis, steps the shake and turns it into pixel offsets, tweens the zoom, updates
 * each event, and then advances the frame counter. startMapScroll sets the direction, distance
 * left and speed on each axis, and scrollAxis uses them up frame by frame. Sums and products are
 * done in 64 or 128 bits and wrapped or clamped to 32, because the inputs come from scripts and
 * saves.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/screen_geometry.h"
#include "data/game_basic_data.h"
#include "state/save_snapshot.h"
#include "state/screen_state.h"
#include "state/variable_store.h"
#include "world/map_state.h"
#include "world/world_units.h"

namespace {

// The frame counter wraps into 0..2,399,999.
constexpr int32_t kFrameCounterSpan = 2'400'000;
// This scroll speed covers the whole distance in one step.
constexpr int32_t kScrollAtOnce = 8;

int32_t nonNegativeInt32(double v) {
  if (!(v > 0)) return 0;  // also for a value that is not a number
  // Values at or above the int32 maximum are held there; 3.7 gives 3.
  return v >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(v);
}

// One axis of the map shake.
void shakeAxis(int32_t& value, int32_t& sign, int32_t& duration, int32_t strength, int32_t speed) {
  // An axis with no time left and no offset does nothing.
  if (duration <= 0 && value == 0) return;
  // Speed and strength come from scripts and saves: the product is taken
  // wide and the step held to 32 bits, so no value overflows.
  const __int128 wide = static_cast<__int128>(int64_t{speed} * strength) * sign * 64 / std::max(1, frameUnit) / 10;
  const int64_t inc = static_cast<int64_t>(std::clamp<__int128>(wide, std::numeric_limits<int32_t>::min(),
                                                                std::numeric_limits<int32_t>::max()));
  const int64_t next = int64_t{value} + inc;
  // next * value < 1, without the product: one of them 0, or opposite signs.
  if (duration < 2 && (next == 0 || value == 0 || (next < 0) != (value < 0))) {
    value = 0;
  } else {
    value = wrap32(next);
  }
  // The direction flips beyond plus or minus strength x 128; strength 3 bounces at 384.
  if (value > int64_t{strength} * 128) sign = -1;
  if (value < -int64_t{strength} * 128) sign = 1;
  // Durations of kEndlessShake or more never count down.
  if (duration >= 1 && duration < kEndlessShake) --duration;
}

// The timer counts down to 0, so it gives the start value when timer equals duration and the
// target at 0: target 100, start 0, timer 3, duration 4 gives 100 - 100 x 3 / 4 = 25.
int32_t tweenValue(int32_t target, int32_t start, int32_t timer, int32_t duration) {
  if (duration <= 0) return target;
  return wrap32(int64_t{target} - (int64_t{target} - start) * timer / duration);
}

}  // namespace

// The display counts four units per map pixel, as span shows. Each call moves by at most speed,
// and never by more than left, then takes the full speed off left. A non-looping axis stops at 0
// going back and at (map - view) x 4 going forward. A looping axis going back wraps into 0..span:
// span 2560, display 10, step 16 gives 2554.
void MapState::scrollAxis(int32_t& display, int32_t& left, int32_t speed, bool backward, bool loops,
                          int32_t mapPixels, int32_t viewPixels) {
  if (left <= 0) return;
  const int64_t stepSize = std::max(1, speed);
  const int64_t step = std::min<int64_t>(stepSize, left);
  const int64_t span = int64_t{mapPixels} * 4;
  if (backward) {
    if (!loops) {
      const int64_t moved = int64_t{display} - step;
      display = moved < 1 ? 0 : wrap32(moved);
    } else {
      display = wrap32(wrapInto(span - step + display, span));
    }
  } else {
    int64_t moved = int64_t{display} + step;
    // A looping map leaves the origin past its width; the hero's wrap
    // brings it back.
    if (!loops) moved = std::clamp<int64_t>(moved, 0, std::max<int64_t>(0, (int64_t{mapPixels} - viewPixels) * 4));
    display = wrap32(moved);
  }
  left = static_cast<int32_t>(std::max<int64_t>(0, int64_t{left} - stepSize));
}

void MapState::startMapScroll(int32_t dx, int32_t dy, int32_t speed) {
  const int64_t ax = absolute(dx);
  const int64_t ay = absolute(dy);
  scrollDirX = dx > 0 ? 6 : 4;
  scrollDirY = dy > 0 ? 2 : 8;
  scrollLeftX = static_cast<int32_t>(std::min<int64_t>(ax, std::numeric_limits<int32_t>::max()));
  scrollLeftY = static_cast<int32_t>(std::min<int64_t>(ay, std::numeric_limits<int32_t>::max()));
  // Each axis speed is its share of a common base, so both axes finish together: dx 3, dy 4, speed
  // 3 gives base 16, dist 5, x speed 9 and y speed 12.
  const double dist = std::sqrt(static_cast<double>(ax) * ax + static_cast<double>(ay) * ay);
  auto base = [&](int64_t axis) -> double {
    if (speed == kScrollAtOnce)
      return static_cast<double>(std::min<int64_t>(axis, 2'000'000'000 / (2 * std::max(1, tileSize)))) * tileSize * 2;
    return std::pow(2.0, speed < kScrollAtOnce ? speed + 1.0 : static_cast<double>(speed));
  };
  // A scroll by nothing is finished before it starts.
  if (dist <= 0) {
    // Both lefts are already 0, so scrollAxis does nothing.
    scrollSpeedX = scrollSpeedY = 1;
    return;
  }
  scrollSpeedX = std::max(1, nonNegativeInt32(std::trunc(std::trunc(base(ax)) * (static_cast<double>(ax) / dist))));
  scrollSpeedY = std::max(1, nonNegativeInt32(std::trunc(std::trunc(base(ay)) * (static_cast<double>(ay) / dist))));
}

void MapState::updateMapShake() {
  shakeAxis(shakeValueX, shakeSignX, shakeDurationX, shakeStrengthX, shakeSpeedX);
  shakeAxis(shakeValueY, shakeSignY, shakeDurationY, shakeStrengthY, shakeSpeedY);
}

void MapState::updateMap() {
  screenState.frameCommandSteps = 0;
  if (pageRefreshPending) refreshAllEvents();
  // Capped at a quarter of the int32 range, so scrollAxis's times-four span fits.
  const auto widthPixels = static_cast<int32_t>(std::min<int64_t>(mapPixelWidth(), std::numeric_limits<int32_t>::max() / 4));
  const auto heightPixels =
      static_cast<int32_t>(std::min<int64_t>(mapPixelHeight(), std::numeric_limits<int32_t>::max() / 4));
  scrollAxis(displayX, scrollLeftX, scrollSpeedX, scrollDirX == 4, loopX != 0, widthPixels, viewWidth());
  scrollAxis(displayY, scrollLeftY, scrollSpeedY, scrollDirY == 8, loopY != 0, heightPixels, viewHeight());
  updateMapShake();
  // 32 is used while no byte settings are loaded.
  const int32_t tileSetting = gameBasicData.byteSettings.empty() ? 32 : gameBasicData.tileSizeSetting();
  // Tile size times shake value over 2048: tile 32 and value 640 give a 10-pixel offset.
  shakeOffsetX = wrap32(int64_t{tileSetting} * shakeValueX / 2048);
  shakeOffsetY = wrap32(int64_t{tileSetting} * shakeValueY / 2048);
  if (zoomTimer < 1) {
    zoomCenterX = zoomCenterXTarget;
    zoomCenterY = zoomCenterYTarget;
    zoomPercent = zoomTarget;
  } else {
    // Decremented before use, so the last tweened frame has t 0 and lands on the targets.
    const int32_t t = --zoomTimer;
    if (t < 1) zoomStart = zoomTarget;
    zoomCenterX = tweenValue(zoomCenterXTarget, zoomCenterXStart, t, zoomDuration);
    zoomCenterY = tweenValue(zoomCenterYTarget, zoomCenterYStart, t, zoomDuration);
    zoomPercent = tweenValue(zoomTarget, zoomStart, t, zoomDuration);
  }
  // By position: an event's script may change the list under this loop.
  for (size_t i = 0; i < events.size(); ++i) {
    events[i].updateEvent();
    // A load made during an event's update ends the frame here, without advancing the frame
    // counter.
    if (saveJustLoaded) {
      releaseRetiredEvents();
      return;
    }
  }
  releaseRetiredEvents();
  frameCounter = static_cast<int32_t>(wrapInto(int64_t{frameCounter} + 1, kFrameCounterSpan));
}

// Sets the variable store's map override to this map before refreshing. The pending flag is
// cleared even when no map is running.
void MapState::refreshAllEvents() {
  if (mapId >= 0) {
    variableStore.mapOverride = mapId;
    for (Game_Event& event : events) event.refresh();
    for (ParallelCommonEntry& entry : parallelCommons) refreshParallelCommon(entry);
  }
  pageRefreshPending = 0;
}
