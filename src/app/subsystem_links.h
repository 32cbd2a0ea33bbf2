#pragma once
// Start-up joins every subsystem to the ones below it before anything runs:
// where data flows up the folder order (the error report showing itself,
// the game state reaching the world, the pictures, the interpreter, sound
// and graphics), the higher subsystem registers its functions here.
// Calling it again changes nothing.

void installSubsystemLinks();
