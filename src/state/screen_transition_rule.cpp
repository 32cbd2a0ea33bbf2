/*
 * Loads the rule graphic of the next transition from the System Database and records the
 * transition's length and flag.
 */
#include "core/globals.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "platform/draw_graph.h"
#include "platform/handles.h"
#include "state/screen_state.h"

namespace {
// System Database type of the transition rule graphics; field 0 names the file.
constexpr int kRuleGraphicType = 11;
}  // namespace

void ScreenState::loadTransitionRule(int32_t ruleEntry, int32_t length, uint8_t flag) {
  // A graph that the running transition also uses is kept, so drawTransition can still draw it and
  // release it later.
  if (ruleGraph > 0 && ruleGraph != transitionRuleGraph) kitReleaseHandle(ruleGraph);
  ruleGraph = 0;
  if (ruleEntry == -2) {
    if (!ruleFileName.empty()) ruleGraph = kitLoadRuleGraph(ruleFileName);
    return;
  }
  // Any other negative entry means no rule.
  if (ruleEntry < 0) {
    ruleFileName.clear();
    noTransitionRule = 1;
  } else {
    ruleFileName = dataPath + getDatabaseString(systemDatabase, kRuleGraphicType, ruleEntry, 0);
    ruleGraph = kitLoadRuleGraph(ruleFileName);
    noTransitionRule = 0;
  }
  transitionValue = length;
  transitionFlag = flag;
}
