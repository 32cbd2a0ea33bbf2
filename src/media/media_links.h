#pragma once
// Joins the sound, graphics and fonts to the game state below them: a loaded
// save stops the music, releases the listed sounds and rebuilds graphics
// and fonts through these links, and scripts reach the volume and frequency
// of what plays. The kit reads loop files through the game's file layer.

void installMediaLinks();
