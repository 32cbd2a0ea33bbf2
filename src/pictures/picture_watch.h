#pragma once
// Watch lines: in test play the debug log names every command given to a
// picture number the game author watches, with where it ran.

#include <string>

#include "pictures/picture.h"

enum class PictureWatchKind { newPicture = 0, move = 1, erase = 2 };

// "# PictureWatch=> <number> <New/D>" and, on the next line, where the
// running command is; the label is that of a queued command. Empty while
// the debug window is closed or the picture's number is not watched.
std::string logPictureWatch(const Picture& picture, PictureWatchKind kind);
