#include "data/common_events.h"

#include <algorithm>

#include "core/globals.h"
#include "data/data_file_buffer.h"
#include "data/data_messages.h"
#include "data/format_constants.h"
#include "data/header_checks.h"
#include "data/scrambler.h"
#include "platform/file_paths.h"

// Made before the globals of the folders above, which read it as they are
// made (the variable store sizes its self rows by it); the linker promises
// no order. The priorities rise with the folders: core, data, state.
std::vector<CommonEvent> commonEvents __attribute__((init_priority(1000)))(1);

namespace {

// CommonEvent.dat header: seeds at 0, 3 and 9, check bytes at 2, 6 and 4,
// the rest of the head as format_constants.h gives it.

// Fewest bytes of a record: marker, fixed fields, an empty name, one command
// without arguments, an empty byte list and the first tag.
constexpr int64_t kMinCommonEventBytes = 1 + 4 + 1 + 4 + 4 + 1 + 1 + 4 + 4 + 4 + 4 + 1;

constexpr uint8_t kTagNoParameters = 0x8E;
constexpr uint8_t kTagParameters = 0x8F;
constexpr uint8_t kTagSelfNames = 0x90;
constexpr uint8_t kTagNote = 0x91;
constexpr uint8_t kTagReturn = 0x92;

template <class T>
void growCommonList(std::vector<T>& list, int32_t count) {
  if (list.size() < static_cast<size_t>(count)) list.resize(static_cast<size_t>(count));
}

bool readStrings(DataFileBuffer& in, std::vector<std::string>& list) {
  int32_t count = in.readInt32();
  if (!in.expect(count, 4)) return false;
  growCommonList(list, count);
  for (int32_t i = 0; i < count && !in.overrun; ++i) list[static_cast<size_t>(i)] = in.readString();
  return !in.overrun;
}

bool readInts(DataFileBuffer& in, std::vector<int32_t>& list) {
  int32_t count = in.readInt32();
  if (!in.expect(count, 4)) return false;
  growCommonList(list, count);
  for (int32_t i = 0; i < count; ++i) list[static_cast<size_t>(i)] = in.readInt32();
  return !in.overrun;
}

bool readParameterBlock(DataFileBuffer& in, CommonEvent& event) {
  if (!readStrings(in, event.parameterNames)) return false;

  int32_t kindCount = in.readInt32();
  if (!in.expect(kindCount, 1)) return false;
  event.parameterKinds.assign(static_cast<size_t>(kindCount), 0);
  for (uint8_t& kind : event.parameterKinds) kind = in.readByte();

  int32_t textLists = in.readInt32();
  if (!in.expect(textLists, 4)) return false;
  growCommonList(event.choiceTexts, textLists);
  for (int32_t i = 0; i < textLists; ++i)
    if (!readStrings(in, event.choiceTexts[static_cast<size_t>(i)])) return false;

  int32_t valueLists = in.readInt32();
  if (!in.expect(valueLists, 4)) return false;
  growCommonList(event.choiceValues, valueLists);
  for (int32_t i = 0; i < valueLists; ++i)
    if (!readInts(in, event.choiceValues[static_cast<size_t>(i)])) return false;

  return readInts(in, event.parameterDefaults);
}

// The tail of a record after its commands: a chain of tagged blocks, each
// tag saying whether the next block follows.
bool readTaggedBlocks(DataFileBuffer& in, CommonEvent& event) {
  uint8_t tag = in.readByte();
  if (tag == 0) return false;
  if (tag == kTagNoParameters) return true;
  if (tag != kTagParameters && tag != kTagSelfNames) showCommonEventVersionMismatch();
  if (!readParameterBlock(in, event)) return false;

  tag = in.readByte();
  if (tag == 0) return false;
  if (tag == kTagParameters) return true;
  if (tag != kTagSelfNames) {
    showCommonEventVersionMismatch();
    return true;
  }
  event.selfNamesValue = in.readInt32();
  for (std::string& name : event.selfVariableNames) {
    name = in.readString();
    if (in.overrun) return false;
  }

  tag = in.readByte();
  if (tag == 0) return false;
  if (tag == kTagSelfNames) return true;
  if (tag != kTagNote) {
    showCommonEventVersionMismatch();
    return true;
  }
  event.noteText = in.readString();

  tag = in.readByte();
  if (tag == 0) return false;
  if (tag == kTagNote) return true;
  if (tag != kTagReturn) {
    showCommonEventVersionMismatch();
    return true;
  }
  event.returnText = in.readString();
  event.returnSelfVariable = in.readInt32();
  if (in.readByte() != kTagReturn && !in.overrun) showCommonEventVersionMismatch();
  return !in.overrun;
}

}  // namespace

void resizeCommonEvents(int count, std::vector<CommonEvent>& events) {
  events.resize(static_cast<size_t>(std::max(count, 0)));
  for (size_t i = 0; i < events.size(); ++i) events[i].id = static_cast<int32_t>(i);
}

bool readCommonEvent(DataFileBuffer& in, CommonEvent& event) {
  event.parameterNames.assign(kCommonParameterNames, {});
  event.parameterKinds.assign(kCommonParameterKinds, 0);
  event.choiceTexts.assign(kCommonChoiceLists, {});
  event.choiceValues.assign(kCommonChoiceLists, {});
  event.parameterDefaults.assign(kCommonParameterDefaults, 0);

  if (in.readByte() == 0) return false;
  event.id = in.readInt32();
  event.startCondition = in.readByte();
  event.conditionCode = in.readInt32();
  event.conditionValue = in.readInt32();
  event.optionByte1 = in.readByte();
  event.optionByte2 = in.readByte();
  event.name = in.readString();

  int32_t commandCount = in.readInt32();
  CommandList commands;
  const bool commandsRead = readCommandList(in, commandCount, commands);
  event.commands = std::move(commands);
  if (!commandsRead) return false;

  int32_t byteCount = in.readInt32();
  if (!in.expect(byteCount, 1)) return false;
  growCommonList(event.extraBytes, byteCount);
  for (int32_t i = 0; i < byteCount; ++i) event.extraBytes[static_cast<size_t>(i)] = in.readByte();
  if (byteCount >= 1) event.extraText = in.readString();
  if (in.overrun) return false;

  return readTaggedBlocks(in, event) && !in.overrun;
}

namespace {

DataFileScrambling commonEventScrambling(const DataFileBuffer& head) {
  return scramblingUnlessPlain(head, format::kPlainLetterOffsets, format::kKindCommon, format::kVersionOffset);
}

}  // namespace

int loadCommonEvents(const std::string& fileName, std::vector<CommonEvent>& events) {
  std::string path = dataPath + fileName;
  DataFileBuffer& in = dataFileBuffer;
  if (!loadScrambledDataFile(path, in, commonEventScrambling)) {
    showCommonEventsUnreadable();
    return 0;
  }
  DataFileRelease release(in);
  if (in.size() <= format::kVersionOffset) {
    showCommonEventsBroken(path);
    return 0;
  }
  in.utf8 = in.byteAt(format::kUtf8Offset) == format::kUtf8Marker;

  uint8_t version = in.byteAt(format::kVersionOffset);
  if (std::find(std::begin(format::kCommonVersions), std::end(format::kCommonVersions), version) ==
      std::end(format::kCommonVersions))
    return 0;
  in.position = format::kVersionOffset + 1;

  int32_t count = in.readInt32();
  if (!in.expect(count, kMinCommonEventBytes)) {
    showCommonEventsBroken(path);
    return 0;
  }
  // Records beyond the count go at once; new ones are added as they are
  // read, so memory follows the records really present in the file.
  if (static_cast<size_t>(count) < events.size()) events.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    if (static_cast<size_t>(i) == events.size()) events.emplace_back();
    CommonEvent& event = events[static_cast<size_t>(i)];
    bool intact = readCommonEvent(in, event);
    event.id = i;
    if (!intact) {
      // The list still takes the count the file gives: the records after the
      // broken one are kept or new, as a whole read would have left them.
      resizeCommonEvents(count, events);
      showCommonEventsBroken(path);
      return 0;
    }
  }

  uint8_t trailer = in.readByte();
  if (in.overrun) {
    showCommonEventsBroken(path);
    return 0;
  }
  if (trailer != format::kCommonTrailers[0] && trailer != format::kCommonTrailers[1]) return 0;

  HeaderBytes seeds = headerBytes(in, 0, 3, 9);
  if (seeds.anyNonZero()) {
    HeaderBytes checks = headerBytes(in, 2, 6, 4);
    if (!scrambleDataFile(in.bytes, format::kVersionOffset, in.position, 0, seeds.values, 3, checks.values, path)) return 0;
  }
  return 1;
}

int importCommonEventFile(const std::string& path, int index, std::vector<CommonEvent>& events) {
  // The name comes from a script: it must stay inside the game folder.
  if (index < 0 || index > format::kMaxCommonEventIndex || !kitIsRelativePathSafe(path)) return -1;
  DataFileBuffer& in = dataFileBuffer;
  if (!loadDataFile(exeFolder + path, in)) return -1;
  DataFileRelease release(in);

  int32_t signature = in.readInt32();
  if (signature == format::kCommonFileSignatureCodePage)
    in.utf8 = false;
  else if (signature == format::kCommonFileSignatureUtf8)
    in.utf8 = true;
  else
    return -1;

  int32_t count = in.readInt32();
  if (in.overrun || !in.expect(count, kMinCommonEventBytes)) return -1;
  // The gap up to `index` holds new records; the imported ones are added
  // as they are read.
  if (static_cast<size_t>(index) > events.size()) resizeCommonEvents(index, events);
  for (int32_t i = 0; i < count; ++i) {
    size_t slot = static_cast<size_t>(index) + static_cast<size_t>(i);
    if (slot == events.size()) events.emplace_back();
    CommonEvent& event = events[slot];
    bool intact = readCommonEvent(in, event);
    event.id = index + i;
    // Reading on past a broken record would take its remains for records.
    if (!intact) return -1;
  }
  return count;
}

void rebuildCommonEventIndexByName(const std::vector<CommonEvent>& events) {
  commonEventIndexByName.clear();
  for (size_t i = 0; i < events.size(); ++i)
    if (!events[i].name.empty()) commonEventIndexByName[events[i].name] = static_cast<int32_t>(i);
}
