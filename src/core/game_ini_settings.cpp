#include "core/game_ini_settings.h"

// Made before the globals of the folders above, which read it as they are
// made (the hero takes its defaults from it); the linker promises no order.
// The priorities rise with the folders: core, data, state.
GameIniSettings gameIniSettings __attribute__((init_priority(900)));
