#include "core/game_ini_settings.h"

GameIniSettings gameIniSettings;
