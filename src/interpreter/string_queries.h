#pragma once
// The game-information queries of the string operation's read: a source
// text "<<GET_...>>" followed by a parameter asks for a value instead of
// naming a file. Queries about the running map and the pictures are
// answered by those subsystems, which install their answers at start-up;
// until then each gives its "not found" value.

#include <cstdint>
#include <optional>
#include <string>

// What a query or file read that finds nothing gives.
inline constexpr char kNotFoundText[] = "<<NotFound>>";

enum class GameQuery : uint8_t {
  mapEventIdFromName,  // the map event's id for a name, else "-1"
  mapEventNameFromId,  // the name of the current map's event with the id, else "<<NotFound>>"
  pictureFileName,     // a picture's file name or text, else "<<NotFound>>"
  tileFileName,        // image 0-31 of the current map's tileset, else "<<NotFound>>"
  mapEventFileName,    // the graphic names of a map event, else "<<NotFound>>"
  count,
};

// The answer to one query for its parameter text (numbers are read from it
// as leading decimal integers).
using GameQueryAnswer = std::string (*)(const std::string& parameter);
// Null puts back the "not found" answer.
void setGameQueryAnswer(GameQuery query, GameQueryAnswer answer);

// The result of a special source text (after its escaped codes were
// restored), or nothing when the text starts with none of the keywords and
// so names a file. `mapEventId`, `commonEventIndex` and `mapId` are the
// running script's, for the control codes of the width count.
std::optional<std::string> answerGameQuery(const std::string& text, int32_t mapEventId, int32_t commonEventIndex,
                                           int32_t mapId);
