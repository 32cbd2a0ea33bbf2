#pragma once
// Joins the sound, graphics and fonts to the game state below them: a loaded
// save stops the music and rebuilds graphics and fonts through these links.

void installMediaLinks();
