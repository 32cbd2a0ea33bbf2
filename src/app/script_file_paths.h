#pragma once
// File names that scripts hand to the application's commands: they name
// files below the game folder (`exeFolder`) and nothing else.

#include <string>

// True when `path` may be used below the game folder (isSafeGamePath at the
// strict level, links followed). Otherwise the refusal is reported with the
// path and the running command's location, and the caller does nothing.
bool acceptScriptPath(const std::string& path);
