/*
 * Answers the "<<GET_...>>" source texts of the string operation's file read. answerGameQuery
 * tries each keyword as a prefix in a fixed order and hands the rest of the text to a helper.
 * Sound length, file existence, common event id and display width are worked out here. The
 * map-event, picture and tile queries go through installedAnswers, a table filled by
 * setGameQueryAnswer that gives a fixed fallback for any empty slot.
 */
#include "interpreter/string_queries.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "core/embedded_blocks.h"
#include "core/globals.h"
#include "core/path_helpers.h"
#include "core/text_encoding.h"
#include "core/text_helpers.h"
#include "data/file_layer.h"
#include "media/control_code_expansion.h"
#include "platform/handles.h"
#include "platform/sound.h"

namespace {

// There is one slot per GameQuery, all null at start; a null slot makes installedOr return its
// fallback.
std::array<GameQueryAnswer, static_cast<size_t>(GameQuery::count)> installedAnswers{};

std::string installedOr(GameQuery query, const std::string& parameter, const char* fallback) {
  const GameQueryAnswer answer = installedAnswers[static_cast<size_t>(query)];
  return answer ? answer(parameter) : std::string(fallback);
}

// A sound's length in milliseconds; -1 when it cannot be loaded.
std::string soundLength(const std::string& path) {
  // The sound handle is released right after its length is read, so each query loads the file
  // again.
  if (path.empty() || !isSafeGamePath(path, 1)) return "-1";
  const int32_t sound = kitLoadBgm(exeFolder + path);
  if (sound == -1) return "-1";
  const int64_t length = kitGetSoundLength(sound);
  kitReleaseHandle(sound);
  return std::to_string(length);
}

std::string fileExists(const std::string& path) {
  if (path.empty() || !isSafeGamePath(path, 1)) return "0";
  KitFindData found;
  const int32_t search = fileFindFirst(exeFolder + path, found);
  // Only whether a first match exists matters, so the search is closed at once.
  if (search == -1) return "0";
  fileFindClose(search);
  return "1";
}

std::string commonEventIdOf(const std::string& name) {
  const auto found = commonEventIndexByName.find(name);
  return found == commonEventIndexByName.end() ? "-1" : std::to_string(found->second);
}

// Half-width columns of the text as shown: backslashes count as letters
// (no control code is expanded from them), line breaks take no room.
std::string displayWidth(std::string text, int32_t mapEventId, int32_t commonEventIndex, int32_t mapId) {
  // Backslashes and the marker become "X" before expansion, so "a\b" is measured as "aXb" and
  // starts no control code.
  text = replaceAll(text, "\\", "X");
  text = replaceAll(text, std::string(kBackslashMarker), "X");
  text = toPlainText(expandControlCodes(std::move(text), mapEventId, commonEventIndex, mapId, false));
  text = replaceAll(text, "\r\n", "");
  text = replaceAll(text, "\n", "");
  return std::to_string(countDisplayColumns(text));
}

}  // namespace

void setGameQueryAnswer(GameQuery query, GameQueryAnswer answer) {
  // Values at or past GameQuery::count are ignored.
  if (query < GameQuery::count) installedAnswers[static_cast<size_t>(query)] = answer;
}

std::optional<std::string> answerGameQuery(const std::string& text, int32_t mapEventId, int32_t commonEventIndex,
                                           int32_t mapId) {
  const std::string_view view(text);
  auto parameterAfter = [&](std::string_view keyword) -> std::optional<std::string> {
    // Matching is case-sensitive, and the parameter is whatever follows the keyword, possibly
    // empty. An empty parameter makes the sound and file queries give "-1" and "0".
    if (!view.starts_with(keyword)) return std::nullopt;
    return std::string(view.substr(keyword.size()));
  };
  if (auto p = parameterAfter("<<GET_SOUNDTIME>>")) return soundLength(*p);
  if (auto p = parameterAfter("<<GET_FILE_EXIST>>")) return fileExists(*p);
  if (auto p = parameterAfter("<<GET_MAPEVENT_ID_FROM_NAME>>"))
    return installedOr(GameQuery::mapEventIdFromName, *p, "-1");
  if (auto p = parameterAfter("<<GET_MAPEVENT_NAME_FROM_ID>>"))
    return installedOr(GameQuery::mapEventNameFromId, *p, kNotFoundText);
  if (auto p = parameterAfter("<<GET_COMMONEVENT_ID_FROM_NAME>>")) return commonEventIdOf(*p);
  if (auto p = parameterAfter("<<GET_FILENAME_FROM_PICTURE>>"))
    return installedOr(GameQuery::pictureFileName, *p, kNotFoundText);
  if (auto p = parameterAfter("<<GET_TILE_FILENAME>>")) return installedOr(GameQuery::tileFileName, *p, kNotFoundText);
  if (auto p = parameterAfter("<<GET_MAPEV_FILENAME>>"))
    return installedOr(GameQuery::mapEventFileName, *p, kNotFoundText);
  if (auto p = parameterAfter("<<GET_STRING_WIDTH_COUNT>>"))
    return displayWidth(*p, mapEventId, commonEventIndex, mapId);
  return std::nullopt;
}
