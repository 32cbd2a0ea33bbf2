#pragma once
// The main window's title: the game's title with the key hints, or while the
// program starts a gauge of four cells that fills as start-up advances.

#include <string>

// -1 the final title; 0 to 4 the gauge with that many cells filled.
std::string windowTitleText(int n);
// Sets the title; the gauge forms also let the window process its messages
// once, so the new title shows while start-up goes on.
void setWindowTitle(int n);
