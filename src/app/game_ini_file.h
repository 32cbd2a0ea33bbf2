#pragma once
// Whether "Game.ini" was read in this run. Until it was, nothing may write
// the file: a start that fails earlier must leave the player's settings as
// they are.

bool gameIniWasRead();
// Back to "not read" (a new run in the same process, as tests make).
void forgetGameIniRead();
