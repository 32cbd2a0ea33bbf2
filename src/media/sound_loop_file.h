#pragma once
// The loop-point text file beside a sound ("town.ogg" has "town_loop.txt"),
// for sounds the kit loads by file name: "LOOPSTART=" and then "LOOPEND="
// (the end) or "LOOPLENGTH=" (the end less the start), in samples. The file
// may be UTF-16 of either order or UTF-8, each with its byte-order mark, or
// else Shift-JIS.

#include <cstdint>
#include <string>

// The path up to its last "." (all of it without one) and "_loop.txt".
std::string makeLoopFileName(const std::string& path);
// 0 with the loop points when the file holds a start below its end; -1, and
// nothing changed, otherwise.
int readLoopFile(const std::string& path, int32_t& start, int32_t& end);
// Lets the kit consult loop files when it loads a sound by name.
void installLoopFileReader();
