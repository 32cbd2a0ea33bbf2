/*
 * Defines the single global set of drawing hooks, each null until filled.
 */
#include "world/map_draw_links.h"

MapDrawLinks mapDrawLinks;
