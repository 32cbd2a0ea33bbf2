/*
 * Builds Game.dat bytes: a zeroed header, the byte and string settings, then a block where the
 * spread text is stored character by character and indexed by two 16-bit offset tables, closed by
 * an end marker. The marker position and the two table positions are only known after later parts
 * are written, so they are reserved as zeros and patched at the end. The finished bytes then go to
 * finishDataFile with kGameDatLayout.
 */
#include "builder/game_dat_writer.h"

#include <stdexcept>

#include "builder/byte_writer.h"

namespace {

const DataFileHeaderLayout kGameDatLayout{
    .headerLength = 10,
    .seedOffsets = {0, 8, 6},
    .plainLetterOffsets = {1, 4, 5, 7, 8},
    .kindLetter = 'M',
    .utf8Offset = 9,
    .checked = false,
    .checkOffset = 0,
};

}  // namespace

std::vector<uint8_t> buildGameDat(const GameBasicData& data, const GameDatOptions& options) {
  ByteWriter out(options.writerLocale());
  out.zeros(kGameDatLayout.headerLength);

  out.i32(static_cast<int32_t>(data.byteSettings.size()));
  for (int8_t value : data.byteSettings) out.i8(value);
  out.i32(static_cast<int32_t>(data.stringSettings.size()));
  for (const std::string& text : data.stringSettings) out.string(text);

  const std::string spread =
      data.stringSettings.size() > gameSetting::spreadText ? data.stringSettings[gameSetting::spreadText] : "";
  size_t endMarkerAt = out.size();
  out.i32(0);
  out.i32(static_cast<int32_t>(spread.size()));
  out.i32(static_cast<int32_t>(data.shortSettings.size()));
  for (int16_t value : data.shortSettings) out.i16(value);
  size_t tableOffsetsAt = out.size();
  out.i32(0);
  out.i32(0);

  // The spread text's characters lie in a row; each table entry pair sums
  // to a character's offset, split differently per character.
  size_t charactersAt = out.size();
  for (char c : spread) out.u8(static_cast<uint8_t>(c));
  // The tables hold 16-bit offsets, so every character must end within the first 64 KiB; past
  // that, length_error is thrown and no bytes are returned.
  if (charactersAt + spread.size() > 0xFFFF) throw std::length_error("Game.dat spread text lies beyond 64 KiB");
  size_t firstTable = out.size();
  // Entry i of the first table is the character's offset lowered by i % 7, and the second table
  // holds that remainder; with characters starting at 100, character 9 gets 107 and 2, which sum
  // to 109.
  for (size_t i = 0; i < spread.size(); ++i) out.i16(static_cast<int16_t>(charactersAt + i - i % 7));
  size_t secondTable = out.size();
  for (size_t i = 0; i < spread.size(); ++i) out.i16(static_cast<int16_t>(i % 7));
  size_t markerAt = out.size();
  out.u8(options.endMarker);

  out.patchI32(endMarkerAt, static_cast<int32_t>(markerAt));
  out.patchI32(tableOffsetsAt, static_cast<int32_t>(firstTable));
  out.patchI32(tableOffsetsAt + 4, static_cast<int32_t>(secondTable));

  std::vector<uint8_t> bytes = out.take();
  finishDataFile(bytes, kGameDatLayout, options);
  return bytes;
}
