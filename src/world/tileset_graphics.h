#pragma once
// Loading the running map's tileset into the renderer: in the standard
// mode the base image cut into tile cells and the 31 autotile images cut
// into quarter cells; in the whole-chip mode one image per chip from the
// chip image table, cut into its animation frames.

struct MapRenderer;

void loadTilesetGraphics(MapRenderer& renderer);
