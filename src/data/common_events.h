#pragma once
// Common events: the game's shared scripts, read from "CommonEvent.dat" and
// from ".common" import files into the global list `commonEvents`.

#include <cstdint>
#include <string>
#include <vector>

#include "data/event_command.h"

struct DataFileBuffer;

inline constexpr int kCommonParameterNames = 11;
inline constexpr int kCommonParameterKinds = 10;
inline constexpr int kCommonChoiceLists = 10;
inline constexpr int kCommonParameterDefaults = 5;
inline constexpr int kCommonSelfVariableCount = 100;

struct CommonEvent {
  int32_t id = 0;
  std::string name;
  std::u16string wideName;
  // Bits 0 to 3 the start kind, bits 4 to 7 the start test's operator.
  uint8_t startCondition = 0x20;
  int32_t conditionCode = 2'000'000;
  int32_t conditionValue = 0;
  uint8_t optionByte1 = 0;
  uint8_t optionByte2 = 0;
  SharedCommandList commands{EventCommand{}};
  std::vector<uint8_t> extraBytes{0};
  std::string extraText;
  std::u16string wideExtraText;
  std::vector<std::string> parameterNames = std::vector<std::string>(kCommonParameterNames);
  std::vector<std::u16string> wideParameterNames = std::vector<std::u16string>(kCommonParameterNames);
  std::vector<uint8_t> parameterKinds = std::vector<uint8_t>(kCommonParameterKinds, 0);
  std::vector<std::vector<std::string>> choiceTexts = std::vector<std::vector<std::string>>(kCommonChoiceLists);
  std::vector<std::vector<std::u16string>> wideChoiceTexts =
      std::vector<std::vector<std::u16string>>(kCommonChoiceLists);
  std::vector<std::vector<int32_t>> choiceValues = std::vector<std::vector<int32_t>>(kCommonChoiceLists);
  std::vector<int32_t> parameterDefaults = std::vector<int32_t>(kCommonParameterDefaults, 0);
  std::vector<std::string> selfVariableNames = std::vector<std::string>(kCommonSelfVariableCount);
  std::vector<std::u16string> wideSelfVariableNames = std::vector<std::u16string>(kCommonSelfVariableCount);
  int32_t selfNamesValue = 0;
  std::string noteText;
  std::u16string wideNoteText;
  int32_t returnSelfVariable = -1;  // -1: the call returns nothing
  std::string returnText;
  std::u16string wideReturnText;

  bool operator==(const CommonEvent&) const = default;
};

extern std::vector<CommonEvent> commonEvents;

// Makes the list exactly `count` long (new records appended, the last ones
// dropped) and sets every id to its index.
void resizeCommonEvents(int count, std::vector<CommonEvent>& events = commonEvents);

// Reads one record at the buffer's position, in place: fields of blocks the
// record does not reach keep their values. False when the record is broken.
bool readCommonEvent(DataFileBuffer& in, CommonEvent& event);

// Reads `dataPath` + fileName ("BasicData/CommonEvent.dat"). 1 read, 0
// failed (after its message, or silently for a wrong version or trailer).
int loadCommonEvents(const std::string& fileName, std::vector<CommonEvent>& events = commonEvents);

// Rebuilds `commonEventIndexByName` from the list: every named common event
// by index, a later one of the same name winning.
void rebuildCommonEventIndexByName(const std::vector<CommonEvent>& events = commonEvents);

// Reads a ".common" file into the list from `index` on. The number of
// records, or -1 when the file cannot be opened, has no known signature or
// is damaged.
int importCommonEventFile(const std::string& path, int index, std::vector<CommonEvent>& events = commonEvents);
