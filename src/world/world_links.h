#pragma once
// Joins the map world to the game state below it: storage locations and
// system variables read and write its characters through these links, and
// the running map and the hero are parts of every save.

void installWorldLinks();
