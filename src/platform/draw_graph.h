#pragma once
// Drawing graphs onto the current target under the draw state. The last
// flag of each draw, transparent, makes the draw honour the graph's alpha;
// 0 draws it opaque. Every draw clips to the target; results are 0, or -1
// for a bad graph or target.

#include <cstdint>
#include <string>

int kitDrawGraph(int x, int y, int32_t graph, int transparent);
int kitDrawGraphRect(int x, int y, int srcX, int srcY, int width, int height, int32_t graph, int transparent,
                     int flipX = 0, int flipY = 0);
// The graph stretched from (x1, y1) to (x2, y2), right and bottom edges
// exclusive; a reversed pair mirrors it.
int kitDrawGraphStretched(int x1, int y1, int x2, int y2, int32_t graph, int transparent);
int kitDrawGraphStretched(double x1, double y1, double x2, double y2, int32_t graph, int transparent);
// One-rate form: the graph's centre lands on (x, y), scaled by rate and
// turned by angle radians clockwise on the screen.
int kitDrawGraphRotated(double x, double y, double rate, double angle, int32_t graph, int transparent,
                        int flipX = 0, int flipY = 0);
// X/Y-rate form: the point (centreX, centreY) of the graph lands on (x, y).
int kitDrawGraphRotated(int x, int y, int centreX, int centreY, double rateX, double rateY, double angle,
                        int32_t graph, int transparent, int flipX = 0, int flipY = 0);
// Four free corners, clockwise from the graph's top-left corner. Drawn as
// two triangles split along the top-left to bottom-right diagonal, each
// mapped affinely (see README.md).
int kitDrawGraphQuad(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                     int32_t graph, int transparent);
// The graph repeated at rate over [x1, x2) x [y1, y2); the tile grid starts
// originX, originY source pixels into the rectangle and turns by angle
// about the rectangle's top-left corner.
int kitDrawGraphTiled(int x1, int y1, int x2, int y2, double originX, double originY, double rate, double angle,
                      int32_t graph, int transparent);

// A rule graph: an image read as grey levels that orders a transition.
int32_t kitLoadRuleGraph(const std::string& path);
// The graph at (x, y) with each pixel's opacity taken from the rule: at
// border 0 all of the graph shows, at 255 none; dark rule pixels vanish
// first, over a soft edge of borderRange grey levels (see README.md).
int kitDrawGraphWithRule(int x, int y, int32_t graph, int32_t rule, int border, int borderRange, int transparent);
