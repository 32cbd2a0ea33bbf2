#pragma once
// Writing what the back buffer shows to an image file: the Print Screen key
// and the script command that saves screenshots share this one copy.

#include <ctime>
#include <string>

// Copies the top-left width x height of the back buffer into a graph
// without alpha and writes it as a PNG file (compression 6) at `path`.
// False when the graph could not be made or the file not written.
bool saveScreenPng(const std::string& path, int width, int height);

// "ScreenShot_<year>_<month><day>_<hour>_<minute>_<second>.png" for a local
// time, month and day two digits each.
std::string screenshotFileName(const std::tm& localTime);
// The same for the calendar clock's seconds in local time.
std::string screenshotFileNameAt(long long wallSeconds);
