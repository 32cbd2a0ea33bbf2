#pragma once
// Watch lines: in test play the debug log names every command given to a
// picture number the game author watches, with where it ran. A command
// that acts at once writes its line itself; a queued one carries the line
// made when it was queued and the per-picture update writes it when the
// entry runs. Both lines come from pictureWatchLine.

#include <cstdint>
#include <string>

#include "pictures/picture.h"

enum class PictureWatchKind { newPicture = 0, move = 1, erase = 2, delayReset = 3, effect = 4 };

// "# PictureWatch=> <number> <tag>" and, on the next line, where the
// running command is.
std::string pictureWatchLine(int32_t number, const std::string& tag);

// The tag of a command acting at once: "New", "Move", "Delete",
// "Delay Reset" or "Effect", translated; a show, move or erase given a
// delay of 1 or more adds "(D<delay>)".
std::string pictureWatchTag(PictureWatchKind kind, int32_t delay);

// The line of a queued command, tagged "<New/Move/Delete>/D". Empty while
// the debug window is closed or the picture's number is not watched.
std::string logPictureWatch(const Picture& picture, PictureWatchKind kind);

// While the debug window is open: one line with `tag` for every watched
// number in first..last, in ascending order, then the window is told.
void writePictureWatchLines(int32_t first, int32_t last, const std::string& tag);

// Appends a line made earlier to the debug log, in the game's code page,
// and tells the window; an empty line writes nothing.
void writePictureWatchLine(const std::string& line);
