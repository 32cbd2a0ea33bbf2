#pragma once
// STAND-IN until the network download exists: the three calls start-up,
// the frame body and shutdown make. No transfer ever runs yet, so each has
// nothing to do. The download work replaces this file and its .cpp.

// Moves a pending download folder into the data folder.
void applyNetDownload();
// Copies the worker's figures into the download system variables.
void pollDownload();
// Stops a running transfer and joins its worker.
void abortDownload();
