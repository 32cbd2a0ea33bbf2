#include "data/game_basic_data.h"

#include <algorithm>

#include "core/globals.h"
#include "data/data_file_buffer.h"
#include "data/data_messages.h"
#include "data/format_constants.h"
#include "data/header_checks.h"
#include "i18n/language.h"
#include "i18n/translate.h"

// Made before the globals of the folders above, which read it as they are
// made (the hero takes its defaults from it); the linker promises no order.
// The priorities rise with the folders: core, data, state.
GameBasicData gameBasicData __attribute__((init_priority(1000)));

GameBasicData::GameBasicData()
    : byteSettings(kByteSettingCount, 0), shortSettings(kShortSettingCount, 0), stringSettings(kStringSettingCount) {
  const std::pair<int, int> bytes[] = {{0, 32}, {1, 8}, {2, 8}, {3, 1}, {4, 60}, {5, 1}, {7, 3},
                                       {11, 6}, {12, 6}, {15, 4}, {16, 4}, {17, 1}, {19, 1}};
  for (auto [index, value] : bytes) byteSettings[static_cast<size_t>(index)] = static_cast<int8_t>(value);
  for (int index = 22; index <= 33; ++index) byteSettings[static_cast<size_t>(index)] = 1;

  for (int speed = 0; speed < 7; ++speed) {
    auto value = static_cast<int16_t>(1 << speed);
    shortSettings[static_cast<size_t>(gameSetting::moveSpeedsA + 2 * speed)] = value;
    shortSettings[static_cast<size_t>(gameSetting::moveSpeedsB + 2 * speed)] = value;
  }
  shortSettings[gameSetting::dataVersion] = 10000;
  shortSettings[gameSetting::screenWidthSetting] = 640;
  shortSettings[gameSetting::screenHeightSetting] = 480;
  shortSettings[gameSetting::editorVersion] = 314;

  stringSettings[gameSetting::gameTitle] = translateUtf8(u"新規ゲーム名");
}

namespace {

// The header of Game.dat: seeds at 0, 8 and 6, the UTF-8 marker at 9; the
// records start at 10.
constexpr size_t kHeaderLength = 10;

template <class T>
void growBasicList(std::vector<T>& list, int32_t count) {
  if (list.size() < static_cast<size_t>(count)) list.resize(static_cast<size_t>(count));
}

// Reads the records after the header into `data`. False when the file is
// damaged: a count, length or offset leads outside the file.
bool readSettings(DataFileBuffer& in, GameBasicData& data, bool showMessages, bool& endMarkerFound) {
  int32_t byteCount = in.readInt32();
  if (!in.expect(byteCount, 1)) return false;
  growBasicList(data.byteSettings, byteCount);
  for (int32_t i = 0; i < byteCount; ++i) data.byteSettings[static_cast<size_t>(i)] = in.readSignedByte();

  // The code page comes before the strings, so the file's own strings are
  // converted with its own code page.
  int codePage = data.codePageSetting();
  if (codePage >= static_cast<int>(localeNames.size())) {
    reportCodePageOutOfRange(codePage);
    codePageIndex = 1;
  } else {
    codePageIndex = codePage >= 1 ? codePage : 1;
  }
  currentLanguage = codePage >= 2 ? 1 : data.languageSetting();

  int32_t stringCount = in.readInt32();
  if (!in.expect(stringCount, 4)) return false;
  growBasicList(data.stringSettings, stringCount);
  for (int32_t i = 0; i < stringCount && !in.overrun; ++i) data.stringSettings[static_cast<size_t>(i)] = in.readString();

  int32_t endMarkerOffset = in.readInt32();
  int32_t spreadLength = in.readInt32();
  // Each character of the spread text takes two 16-bit entries in the file.
  if (spreadLength < 0 || static_cast<int64_t>(spreadLength) * 2 > static_cast<int64_t>(in.size())) return false;

  int32_t shortCount = in.readInt32();
  if (!in.expect(shortCount, 2)) return false;
  growBasicList(data.shortSettings, shortCount);
  for (int32_t i = 0; i < shortCount; ++i) data.shortSettings[static_cast<size_t>(i)] = in.readInt16();

  if (showMessages && data.editorVersion() > format::kProgramEditorVersion) showGameDatNewerEditor(data.editorVersion());

  int32_t firstTable = in.readInt32();
  int32_t secondTable = in.readInt32();
  if (in.overrun) return false;
  auto tableFits = [&](int32_t offset) {
    return offset >= 0 && static_cast<int64_t>(offset) + 2 * static_cast<int64_t>(spreadLength) <=
                              static_cast<int64_t>(in.size());
  };
  if (!tableFits(firstTable) || !tableFits(secondTable)) return false;
  std::string spread(static_cast<size_t>(spreadLength), '\0');
  for (int32_t i = 0; i < spreadLength; ++i) {
    auto entry = [&](int32_t table) {
      size_t at = static_cast<size_t>(table) + 2 * static_cast<size_t>(i);
      return static_cast<uint16_t>(in.bytes[at] | (in.bytes[at + 1] << 8));
    };
    size_t offset = static_cast<uint16_t>(entry(firstTable) + entry(secondTable));
    if (offset >= in.size()) return false;
    spread[static_cast<size_t>(i)] = static_cast<char>(in.bytes[offset]);
  }
  growBasicList(data.stringSettings, gameSetting::spreadText + 1);
  data.stringSettings[gameSetting::spreadText] = std::move(spread);

  if (endMarkerOffset < 0 || static_cast<size_t>(endMarkerOffset) >= in.size()) return false;
  uint8_t marker = in.bytes[static_cast<size_t>(endMarkerOffset)];
  endMarkerFound = marker == format::kGameDatEndMarkers[0] || marker == format::kGameDatEndMarkers[1];
  return true;
}

void clampSettings(GameBasicData& data) {
  for (int i = 1; i <= 14; ++i) {
    int16_t& speed = data.shortSettings[static_cast<size_t>(i)];
    if (speed < 1) speed = 1;
  }
  int16_t& width = data.shortSettings[gameSetting::screenWidthSetting];
  int16_t& height = data.shortSettings[gameSetting::screenHeightSetting];
  width = std::clamp<int16_t>(width, 100, 1920);
  height = std::clamp<int16_t>(height, 100, 1440);
  if (data.customScreenSize() == 0) {
    // int16 wraps for tile sizes past 109; computed in int and converted.
    width = static_cast<int16_t>(data.tileSizeSetting() * 20);
    height = static_cast<int16_t>(data.tileSizeSetting() * 15);
  }
  if (data.fileIsUtf8 == 0 && data.dataVersion() >= 10000) data.shortSettings[gameSetting::dataVersion] = 229;
}

// Its seeds lie at bytes 0, 8 and 6.
DataFileScrambling basicDataScrambling(const DataFileBuffer& head) {
  return scramblingUnlessPlain(head, format::kPlainLetterOffsets, format::kKindMap, kHeaderLength, 0, 8, 6);
}

}  // namespace

int loadGameBasicData(const std::string& path, bool showMessages, GameBasicData& data) {
  DataFileBuffer& in = dataFileBuffer;
  if (!loadScrambledDataFile(path, in, basicDataScrambling)) {
    if (showMessages) showGameDatMissing(path);
    return 0;
  }
  DataFileRelease release(in);
  if (in.size() < kHeaderLength) {
    reportGameDatDamaged();
    return 0;
  }

  GameBasicData work = data;
  in.utf8 = in.bytes[9] == format::kUtf8Marker;
  work.fileIsUtf8 = in.utf8 ? 1 : 0;
  in.position = kHeaderLength;

  bool endMarkerFound = false;
  if (!readSettings(in, work, showMessages, endMarkerFound) || in.overrun) {
    // A file that leads outside itself is not used at all.
    reportGameDatDamaged();
    return 0;
  }
  if (!endMarkerFound) {
    // What was read stays, as it was read: the limits are for whole files.
    data = std::move(work);
    reportGameDatDamaged();
    return 0;
  }
  clampSettings(work);
  data = std::move(work);
  return 1;
}
