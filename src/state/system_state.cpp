#include "state/system_state.h"

SystemState systemState;
