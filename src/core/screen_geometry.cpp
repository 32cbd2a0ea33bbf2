/*
 * Defines the shared screen geometry, with defaults that stand until start-up sets it.
 */
#include "core/screen_geometry.h"

int32_t screenWidth = 640;
int32_t screenHeight = 480;
int32_t screenScale = 1;
int32_t tileSize = 32;
int32_t frameUnit = 1;
