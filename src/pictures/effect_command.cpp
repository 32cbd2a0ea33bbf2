/*
 * cmdEffect unpacks element 1 into a target and an effect type and passes the resolved arguments
 * to that target's handler. The handlers cover pictures, a character, the map zoom and the mask
 * screen. valueReachedSoFar is the interpolation the handlers share. It lets a tween started while
 * another runs begin from the value already reached. The command always reports itself done.
 */
#include "pictures/effect_command.h"

#include <algorithm>

#include "interpreter/event_interpreter.h"
#include "pictures/picture_arithmetic.h"
#include "pictures/picture_commands.h"
#include "pictures/picture_delay_report.h"
#include "pictures/picture_effect.h"
#include "pictures/picture_watch.h"
#include "world/map_state.h"

namespace {

constexpr int32_t kZoomStart = 0;
constexpr int32_t kNoZoom = 100;

void applyPictureEffect(EventInterpreter& interpreter, int32_t type, ResolvedArguments& values) {
  values.resolveInOrder({2, 3, 4, 5, 6, 7});
  const int32_t a = values[3], b = values[4];
  // Ordering the bounds lets a script give the range either way round, e.g. 10 and 3 both cover
  // 3..10.
  const int32_t first = std::min(a, b), last = std::max(a, b);
  applyPictureRangeOperation(first, last, type, values[5], values[6], values[7], values[2]);
  writePictureWatchLines(first, last, pictureWatchTag(PictureWatchKind::effect, 0));
  // Copies take the source's delayed commands with them, within the bounds
  // of what may wait.
  endScriptForRefusedPictureRoom(interpreter);
}

// A zoom started while another runs continues from the zoom and centre
// reached so far; without a zoom in effect the centre jumps to the new one.
void applyMapZoomEffect(int32_t type, ResolvedArguments& values) {
  if (type != kZoomStart) return;
  values.resolveInOrder({2, 5, 6, 7});
  MapState& map = mapState;
  const int32_t time = values[2];
  const int32_t centreX = values[5], centreY = values[6], zoom = values[7];
  // Example: a zoom from start 100 to target 200 with 30 of 60 frames left has travelled 100 x 30
  // / 60 = 50, so it has reached 150.
  const int32_t reached = valueReachedSoFar(map.zoomTarget, map.zoomStart, map.zoomTimer, map.zoomDuration);
  map.zoomStart = reached;
  // A reached zoom of 100 counts as no zoom in effect.
  if (reached == kNoZoom) {
    map.zoomCenterXStart = centreX;
    map.zoomCenterYStart = centreY;
  } else {
    map.zoomCenterXStart =
        valueReachedSoFar(map.zoomCenterXTarget, map.zoomCenterXStart, map.zoomTimer, map.zoomDuration);
    map.zoomCenterYStart =
        valueReachedSoFar(map.zoomCenterYTarget, map.zoomCenterYStart, map.zoomTimer, map.zoomDuration);
  }
  map.zoomCenterXTarget = centreX;
  map.zoomCenterYTarget = centreY;
  // A zoom below 1 is raised to 1.
  map.zoomTarget = std::max(1, zoom);
  map.zoomDuration = map.zoomTimer = time;
}

}  // namespace

int32_t valueReachedSoFar(int32_t target, int32_t start, int32_t timer, int32_t duration) {
  // The difference and product are taken in 64 bits, so two far-apart int32 values cannot overflow
  // before the division.
  const int64_t travelled = (int64_t{target} - start) * timer / std::max(1, duration);
  return wrapToInt32(int64_t{target} - travelled);
}

bool cmdEffect(EventInterpreter& interpreter) {
  ResolvedArguments values(interpreter, *interpreter.currentCommand);
  const auto packed = static_cast<uint32_t>(values.stored(1));
  // Example: element 1 of 0x23 gives target 0x23 & 0xF = 3, the mask screen, and type (0x23 >> 4)
  // & 0xFF = 2.
  const auto target = static_cast<int32_t>(packed & 0xF);
  const auto type = static_cast<int32_t>((packed >> 4) & 0xFF);
  // A target of 4 to 15 matches no case and changes nothing, but the command still returns true.
  switch (static_cast<EffectTarget>(target)) {
    case EffectTarget::pictures: applyPictureEffect(interpreter, type, values); break;
    case EffectTarget::character: applyCharacterEffect(interpreter, type, values); break;
    case EffectTarget::mapZoom: applyMapZoomEffect(type, values); break;
    case EffectTarget::maskScreen: applyMaskEffect(interpreter, type, values); break;
  }
  return true;
}
