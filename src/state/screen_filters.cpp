/*
 * Runs the screen filters in three steps each frame. Step 0 sends drawing into a screen-sized
 * drawable graph. Step 1 applies the first filter stage to that graph. Step 2 applies the second
 * stage and copies the graph onto draw target -2. createScreenBuffer must have made filterGraph
 * before step 0 draws into it.
 */
#include "core/screen_geometry.h"
#include "platform/draw_graph.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/graph_filter.h"
#include "state/screen_effects.h"
#include "state/system_state.h"

namespace {

void runStage(int32_t graph, const FilterStage& stage, int32_t hueMode) {
  // Hue/saturation/brightness is applied first and blur second, each only when the stage yields
  // that filter.
  if (const auto hsb = hsbFilterOf(stage, hueMode)) {
    kitFilterGraph(graph, kKitFilterHsb, hueMode, hsb->hue, hsb->saturation, hsb->brightness);
  }
  if (const auto blur = blurFilterOf(stage)) {
    kitFilterGraph(graph, kKitFilterGauss, blur->pixelWidth, blur->strength);
  }
}

}  // namespace

void SystemState::createScreenBuffer() {
  // The graph is made once; later calls keep it while filterGraph is not -1.
  if (filterGraph == -1) filterGraph = kitMakeDrawableGraph(screenWidth, screenHeight, 0);
}

void SystemState::applyScreenFilters(int32_t stage) {
  switch (stage) {
    case 0:
      kitSetDrawTarget(filtersOn != 0 ? filterGraph : -2);
      break;
    case 1:
      if (filtersOn == 1) runStage(filterGraph, filterStage1, hueMode1);
      break;
    case 2:
      if (filtersOn == 1) {
        runStage(filterGraph, filterStage2, hueMode2);
        kitSetDrawTarget(-2);
        kitDrawGraph(0, 0, filterGraph, 0);
      }
      break;
    default:
      break;
  }
}
