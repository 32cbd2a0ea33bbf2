#pragma once
// The variable list of test play (F9): every named variable, string, system
// variable and system string with its value, page by page over the frozen
// game. Outside test play it returns at once.

#include <cstdint>

class DebugScreenBackground;
struct VariableListPage;

// resetOffset starts at the left edge again; the horizontal offset is kept
// between openings otherwise.
void showVariableListScreen(bool resetOffset);

// The horizontal scroll offset in pixels, kept for the run.
extern int32_t variableListOffset;

// Draws one page with its scroll bar: over the kept screen, or for the very
// first page over the live screen darkened; the first page has the header
// naming the running event.
void drawVariableListPage(const DebugScreenBackground& background, const VariableListPage& page, int32_t total,
                          bool overLiveScreen, bool withHeader);
