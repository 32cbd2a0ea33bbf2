#pragma once
// Whether a command reached a part of a database that does not exist since
// the last ask; asking clears it. (Apart from the run loop because the
// database header names its location source differently.)

bool takeDatabaseAccessFailure();
