#include "builder/data_file_options.h"

#include "data/format_constants.h"
#include "data/scrambler.h"

void finishDataFile(std::vector<uint8_t>& bytes, const DataFileHeaderLayout& layout, const DataFileOptions& options) {
  if (!options.scrambled) {
    for (int i = 0; i < 4; ++i) bytes.at(layout.plainLetterOffsets[i]) = static_cast<uint8_t>(format::kPlainLetters[i]);
    bytes.at(layout.plainLetterOffsets[4]) = layout.kindLetter;
  }
  // The UTF-8 marker may share its byte with a plain letter of another
  // format's layout, so it is written after them.
  bytes.at(layout.utf8Offset) = options.utf8 ? format::kUtf8Marker : 0;
  if (!options.scrambled) return;

  for (int k = 0; k < 3; ++k) bytes.at(layout.seedOffsets[k]) = options.seeds[static_cast<size_t>(k)];
  uint8_t checks[3] = {};
  scrambleDataFile(bytes, layout.headerLength, bytes.size(), 3, options.seeds.data(), -1, checks, "");
  if (layout.checked) bytes.at(layout.checkOffset) = checks[0];
}
