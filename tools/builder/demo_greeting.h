#pragma once
// The demo's greeting at start: a message with a three-row choice under it,
// and the window skins the message and choice windows draw.

#include <string>

#include "data/common_events.h"

// An auto-start common event that runs once: the message, the choice and
// an answer for each row.
CommonEvent makeDemoGreeting();

// Writes the next cursor, the choice window and the choice cursor images
// that the demo's System Database names, under `dataFolder`. False on any
// failure.
bool writeDemoWindowSkins(const std::string& dataFolder);
