#pragma once
// Joins the interpreter to the folders below it and fills its command
// table: error messages name the running script, and the game state asks
// whether the main interpreter runs, reads the running call chain and
// prepares reloaded common events through it.

void installInterpreterLinks();
