#pragma once
// Where a problem in game data or an event command arose, as error messages
// show it: the running map event or common event, its line, and the chain
// of events that called it.
//
// Every subsystem reports through these, but only the interpreter knows the
// running script: it publishes the location of each command below and
// installs the source that describes the running script with its callers.

#include <cstdint>
#include <string>

// Where the command being run comes from, published before each command:
// the map-event id and common-event number (-1 when none) and the line.
extern int32_t currentMapEventId;
extern int32_t currentCommonEventId;
extern int32_t currentLine;

// The location of the command being run now (UTF-8), translated: the
// installed source's text, or the published location while it has none.
std::string formatProcessingLocation();

// "処理地点:【...】" for one location, translated.
std::string formatLocationPieces(int32_t mapEventId, int32_t commonEventId, int32_t line);

// Returns the running script's location, or false when no script runs.
using ProcessingLocationSource = bool (*)(std::string& text);
// Null removes the source.
void setProcessingLocationSource(ProcessingLocationSource source);
