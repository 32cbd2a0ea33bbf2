/*
 * Serialises common events. Each record is a marker, fixed fields, commands and extra bytes, then
 * up to four optional blocks, chosen by `blocks`, separated by tag bytes. buildCommonEventFile
 * wraps the records in a data file whose reserved header finishDataFile fills in once all bytes
 * are written. buildCommonImportFile instead writes a bare signature, a count and the records,
 * with no such header.
 */
#include "builder/common_event_writer.h"

#include "builder/event_writer.h"
#include "data/format_constants.h"

namespace {

// Header positions handed to finishDataFile; buildCommonEventFile reserves headerLength zero bytes
// for them.
const DataFileHeaderLayout kCommonEventLayout{
    .headerLength = 10,
    .seedOffsets = {0, 3, 9},
    .plainLetterOffsets = {1, 4, 5, 7, 8},
    .kindLetter = 'C',
    .utf8Offset = 6,
    .checked = true,
    .checkOffset = 2,
};

constexpr uint8_t kRecordMarker = 0x8E;

// A count, then each string in turn.
void writeStrings(ByteWriter& out, const std::vector<std::string>& texts) {
  out.i32(static_cast<int32_t>(texts.size()));
  for (const std::string& text : texts) out.string(text);
}

void writeInts(ByteWriter& out, const std::vector<int32_t>& values) {
  out.i32(static_cast<int32_t>(values.size()));
  for (int32_t value : values) out.i32(value);
}

}  // namespace

void writeCommonEvent(ByteWriter& out, const CommonEvent& event, int blocks) {
  out.u8(kRecordMarker);
  out.i32(event.id);
  out.u8(event.startCondition);
  out.i32(event.conditionCode);
  out.i32(event.conditionValue);
  out.u8(event.optionByte1);
  out.u8(event.optionByte2);
  out.string(event.name);
  out.i32(static_cast<int32_t>(event.commands.size()));
  writeCommands(out, event.commands.list());
  out.i32(static_cast<int32_t>(event.extraBytes.size()));
  for (uint8_t value : event.extraBytes) out.u8(value);
  // The extra text is present only when there are extra bytes.
  if (!event.extraBytes.empty()) out.string(event.extraText);

  // Each tag either closes the record (the tag of the block before) or
  // announces the next block.
  if (blocks <= 0) {
    // With no blocks the record ends with the same byte as kRecordMarker.
    out.u8(0x8E);
    return;
  }
  // Blocks 1 writes 8F, parameters, 8F; blocks 3 writes 90, parameters, 90, self names, 91, note,
  // 91; four or more add 92, the return data and a closing 92.
  out.u8(blocks >= 2 ? 0x90 : 0x8F);
  writeStrings(out, event.parameterNames);
  out.i32(static_cast<int32_t>(event.parameterKinds.size()));
  for (uint8_t kind : event.parameterKinds) out.u8(kind);
  out.i32(static_cast<int32_t>(event.choiceTexts.size()));
  for (const auto& texts : event.choiceTexts) writeStrings(out, texts);
  out.i32(static_cast<int32_t>(event.choiceValues.size()));
  for (const auto& values : event.choiceValues) writeInts(out, values);
  writeInts(out, event.parameterDefaults);
  if (blocks == 1) {
    out.u8(0x8F);
    return;
  }
  out.u8(0x90);
  out.i32(event.selfNamesValue);
  // Always writes exactly kCommonSelfVariableCount names: missing ones are written as empty
  // strings and any beyond the count are dropped.
  for (int i = 0; i < kCommonSelfVariableCount; ++i)
    out.string(static_cast<size_t>(i) < event.selfVariableNames.size() ? event.selfVariableNames[static_cast<size_t>(i)]
                                                                       : std::string());
  if (blocks == 2) {
    out.u8(0x90);
    return;
  }
  out.u8(0x91);
  out.string(event.noteText);
  if (blocks == 3) {
    out.u8(0x91);
    return;
  }
  out.u8(0x92);
  out.string(event.returnText);
  out.i32(event.returnSelfVariable);
  out.u8(0x92);
}

std::vector<uint8_t> buildCommonEventFile(const std::vector<CommonEvent>& events,
                                          const CommonEventFileOptions& options) {
  ByteWriter out(options.writerLocale());
  // Placeholder header, overwritten by finishDataFile once the whole buffer exists.
  out.zeros(kCommonEventLayout.headerLength);
  out.u8(options.version);
  out.i32(static_cast<int32_t>(events.size()));
  for (const CommonEvent& event : events) writeCommonEvent(out, event, options.blocks);
  out.u8(options.trailer);

  std::vector<uint8_t> bytes = out.take();
  finishDataFile(bytes, kCommonEventLayout, options);
  return bytes;
}

std::vector<uint8_t> buildCommonImportFile(const std::vector<CommonEvent>& events, bool utf8,
                                           const std::string& codePageLocale, int blocks) {
  // With utf8 the locale is dropped so strings stay UTF-8, and the signature records which form
  // was used.
  ByteWriter out(utf8 ? std::string() : codePageLocale);
  out.i32(utf8 ? format::kCommonFileSignatureUtf8 : format::kCommonFileSignatureCodePage);
  out.i32(static_cast<int32_t>(events.size()));
  for (const CommonEvent& event : events) writeCommonEvent(out, event, blocks);
  return out.take();
}
