#pragma once
// What the interpreter asks of the map's events and characters: starts,
// pages, forced-route waits, the turn back after a script, and the answers
// of the string queries about the map.

// Fills the interpreter's services and the string queries.
void installMapEventServices();
