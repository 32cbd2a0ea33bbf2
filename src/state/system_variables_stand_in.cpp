/*
 * Answers the four system-variable and system-string entry points with fixed values: writes change
 * nothing and every text reads empty.
 */
#include "state/system_variables_stand_in.h"

#include "state/variable_store.h"

int32_t readSystemVariable(VariableStore& store, int32_t /*n*/) {
  // A linked store reads -1 for every number, as one without a meaning; an unlinked store reads 0.
  return store.linkedSystemState == nullptr ? 0 : -1;
}

void writeSystemVariable(VariableStore& /*store*/, int32_t /*n*/, int32_t /*value*/) {}

std::string readSystemString(int32_t /*n*/) { return {}; }

std::string writeSystemString(int32_t /*n*/, const std::string& /*text*/) { return {}; }
