#pragma once
// Move routes in save files: the six setting bytes (in their stored order
// 1, 2, 3, 0, 4, 5), the command count, then each command as its code byte,
// a byte count of int32 arguments and a byte-counted text with its zero.

#include "data/event_command.h"

// Always true. A command text too long for its length byte is cut to the
// longest that fits, so the file stays readable.
bool writeMoveRoute(const MoveRoute& route);
// False, with the save buffer's overrun set, when the route does not fit in
// what is left or claims more than 65,536 commands; the route may then hold
// the items read so far.
bool readMoveRoute(MoveRoute& route);
