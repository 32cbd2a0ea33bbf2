/*
 * Common-event preparation does nothing here; command lists stay as loaded.
 */
#include "interpreter/interpreter_stand_ins.h"

void precompileCommonEvents() {}
