#pragma once
// The internet command (code 260) and the links that join the download to
// the folders below it: system values 43 to 48 and the abort by writing -1
// to value 48.

// Registers the command with the dispatcher and fills the game state's
// download links; called once at start-up.
void installNetLinks();
