/*
 * Decodes the picture command's packed settings word and reads the colour, zoom, delay and number
 * range from its elements. decodePictureSettings splits the word into 4-bit fields and 1-bit
 * flags. Each other function reads elements of ResolvedArguments at fixed positions, checking
 * presence where an element may be missing. rangeEndElement ties each operation to the element
 * holding the far end of a range.
 */
#include "pictures/picture_command_settings.h"

#include <algorithm>
#include <utility>

#include "pictures/picture.h"
#include "pictures/picture_values.h"
#include "pictures/resolved_arguments.h"

namespace {

constexpr int32_t kColorFromElementsBit = 0x2000000;
constexpr int32_t kMapLinkBlend = 256;
constexpr int32_t kDrawOptionBlend = 512;

// The shift is done unsigned, so a word with bit 31 set is not sign-extended. Example: 0x1234 with
// shift 4 and mask 0xF gives 3.
int32_t bitsOf(int32_t packed, int shift, uint32_t mask) {
  return static_cast<int32_t>((static_cast<uint32_t>(packed) >> shift) & mask);
}

// The element holding the other end of a range, and the element count
// that makes it present.
size_t rangeEndElement(int32_t operation) {
  switch (static_cast<PictureOperation>(operation)) {
    case PictureOperation::show:
    case PictureOperation::move: return 15;
    case PictureOperation::erase: return 6;
    case PictureOperation::delayReset: return 3;
  }
  // An operation outside the enum gets 0, which pictureCommandRange reads as no range.
  return 0;
}

}  // namespace

// Example: 0x01000102 gives operation 2 (erase), source 0, blend index 1 and the range flag set.
PictureCommandSettings decodePictureSettings(int32_t packed) {
  PictureCommandSettings settings;
  settings.operation = bitsOf(packed, 0, 0xF);
  settings.source = bitsOf(packed, 4, 0xF);
  settings.blendIndex = bitsOf(packed, 8, 0xF);
  settings.anchor = bitsOf(packed, 12, 0xF);
  // Only a field of exactly 1 is relative; 2 to 15 count as absolute.
  settings.relative = bitsOf(packed, 16, 0xF) == 1 ? 1 : 0;
  settings.zoomMode = bitsOf(packed, 20, 0xF);
  settings.range = bitsOf(packed, 24, 1) != 0;
  settings.mapLink = bitsOf(packed, 25, 1) != 0;
  settings.fourCorners = bitsOf(packed, 26, 1) != 0;
  settings.drawOption = bitsOf(packed, 27, 1) != 0;
  return settings;
}

int32_t pictureBlendWord(const PictureCommandSettings& settings) {
  // Draw option is tested first, so with both flags a blend index of 3 gives 515, not 259.
  if (settings.drawOption) return settings.blendIndex + kDrawOptionBlend;
  if (settings.mapLink) return settings.blendIndex + kMapLinkBlend;
  return settings.blendIndex;
}

PictureZoom pictureCommandZoom(int32_t zoomMode, ResolvedArguments& values) {
  switch (zoomMode) {
    case 0: return {values[10], values[10]};
    case 1: return {100, values[10]};
    case 2: return {values[10], 100};
    // Mode 3 alone takes element 19, so x and y can differ freely.
    case 3: return {values[10], values[19]};
    case 4: return {kPictureKeepValue, kPictureKeepValue};
    default: return {100, 100};
  }
}

int32_t pictureCommandColor(ResolvedArguments& values) {
  if (!values.has(13)) return kNeutralEffectColor;
  const int32_t word = values.stored(13);
  // Without bit 25 the stored word is used as it is, whatever its other high bits.
  if ((word & kColorFromElementsBit) == 0) return word;
  const auto channel = [&values](size_t k) { return std::clamp(values[k], 0, 200); };
  const int32_t red = channel(16);
  const int32_t green = channel(17);
  const int32_t blue = channel(18);
  // Example: channels 250, 100 and -5 clamp to 200, 100 and 0, giving 13107200 + 25600 + 0 =
  // 13132800.
  return red * 65536 + green * 256 + blue;
}

int32_t pictureCommandDelay(int32_t operation, ResolvedArguments& values) {
  switch (static_cast<PictureOperation>(operation)) {
    case PictureOperation::show:
    case PictureOperation::move: return values.has(14) ? values[14] : 0;
    case PictureOperation::erase: return values.has(4) ? values[4] : 0;
    case PictureOperation::delayReset: return 0;
  }
  return 0;
}

PictureNumberRange pictureCommandRange(const PictureCommandSettings& settings, ResolvedArguments& values) {
  const int32_t first = values[2];
  PictureNumberRange range{first, first};
  const size_t end = rangeEndElement(settings.operation);
  // A single number results when the range flag is off, the operation is unknown, or the end
  // element is absent.
  if (!settings.range || end == 0 || !values.has(end)) return range;
  const int32_t other = values[end];
  // Either order works: first 10 and other 3 give 3..10.
  return {std::min(first, other), std::max(first, other)};
}
