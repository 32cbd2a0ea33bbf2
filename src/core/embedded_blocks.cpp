/*
 * Encodes, decodes and rewrites blocks embedded in text. A block is the start byte, a length byte
 * L from 2 to 6, a kind byte and value bytes, L + 1 bytes in all. kLayouts gives each kind its
 * length, value form, offset and closing start byte. embeddedBlockSpan is the one validity test
 * that decoding, searching and rewriteBlocks share. upgradeEmbeddedBlocks adds the length byte to
 * the older header form, and restoreEscapedCodes and escapeBackslashes rewrite valid blocks back
 * into text.
 */
#include "core/embedded_blocks.h"

#include <algorithm>
#include <array>

namespace {

// Each value digit of 0 to 63 is stored as its value plus this offset, so as a byte from 14 to 77.
constexpr int kDigitOffset = 14;
constexpr uint8_t kMinLength = 2;
constexpr uint8_t kMaxLength = 6;

enum class ValueForm : uint8_t { none, oneByte, twoDigits, threeDigits };

// When closing is set, a trailing start byte ends the block and is counted in length.
struct BlockLayout {
  uint8_t length = 0;  // 0: not a kind blocks are made of
  ValueForm form = ValueForm::none;
  int32_t offset = 0;  // stored value = argument + offset
  bool closing = false;
};

// Kinds not listed keep length 0, so layoutOf returns null for them and for any kind of 42 or
// more.
constexpr std::array<BlockLayout, 42> makeLayouts() {
  std::array<BlockLayout, 42> t{};
  for (int kind : {1, 5, 6, 9, 11, 14, 15, 16, 19, 20, 21, 23, 26, 27, 32, 34, 40, 41}) t[kind] = {2};
  for (int kind : {2, 12}) t[kind] = {6, ValueForm::threeDigits, 0, true};
  for (int kind : {3, 4, 35}) t[kind] = {5, ValueForm::twoDigits, 0, true};
  for (int kind : {24, 25, 29, 30, 38, 39}) t[kind] = {5, ValueForm::twoDigits, 5000, true};
  for (int kind : {22, 31, 37}) t[kind] = {5, ValueForm::threeDigits, 0, false};
  for (int kind : {33, 36}) t[kind] = {5, ValueForm::threeDigits, 1, false};
  t[7] = {3, ValueForm::oneByte, 120, false};
  t[17] = {4, ValueForm::oneByte, kDigitOffset, true};
  t[18] = {4, ValueForm::twoDigits, 1000, false};
  return t;
}
constexpr std::array<BlockLayout, 42> kLayouts = makeLayouts();

const BlockLayout* layoutOf(uint8_t kind) {
  return kind < kLayouts.size() && kLayouts[kind].length ? &kLayouts[kind] : nullptr;
}

// The kinds of the old two-byte header, in the order they are matched.
constexpr uint8_t kOldHeaderKinds[] = {1,  2,  17, 3,  4,  5,  6,  7,  9,  32, 11, 12, 14, 15,
                                       16, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29, 30, 31};

bool isOldHeaderKind(uint8_t kind) {
  return std::find(std::begin(kOldHeaderKinds), std::end(kOldHeaderKinds), kind) != std::end(kOldHeaderKinds);
}

// Code text of the value-less blocks that restoreEscapedCodes gives back.
std::string_view restoredCodeText(uint8_t kind) {
  switch (kind) {
    case kBlockBackslash: return "\\";
    case kBlockOutlineOn: return "\\E";
    case kBlockOutlineOff: return "\\N";
    case kBlockRuby: return "\\r[";
    case kBlockInstantOff: return "\\<";
    case kBlockShortWait: return "\\.";
    case kBlockKeyWait: return "\\!";
    case kBlockAlignLeft: return "<L>";
    case kBlockAlignCenter: return "<C>";
    case kBlockAlignRight: return "<R>";
    case kBlockImage: return "\\img[";
    case kBlockAntialiasOn: return "\\A+";
    case kBlockAntialiasOff: return "\\A-";
    case kBlockInstantOn: return "\\>";
    case kBlockImageSharp: return "\\imgS[";
    case kBlockShadowOn: return "\\sh+";
    case kBlockShadowOff: return "\\sh-";
    default: return {};
  }
}

bool droppedOnRestore(uint8_t kind) {
  switch (kind) {
    case kBlockFontSize: case kBlockIcon: case kBlockPenMoveX: case kBlockPenMoveY: case kBlockPenX:
    case kBlockPenY: case kBlockIconSharp: case kBlockOutlineColor: case kBlockOutlineWidth:
    case kBlockShadowColor:
      return true;
    default:
      return false;
  }
}

// Copies `text` with each valid block replaced by what `convert` appends;
// bytes outside blocks are copied as they are.
template <typename Convert>
std::string rewriteBlocks(const std::string& text, Convert convert) {
  // A text without any start byte comes back unchanged, with nothing rebuilt.
  if (text.find(kBlockStart) == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  const std::string_view view = text;
  for (size_t i = 0; i < view.size();) {
    if (const size_t span = embeddedBlockSpan(view, i)) {
      convert(out, view.substr(i, span));
      i += span;
    } else {
      out += view[i++];
    }
  }
  return out;
}

}  // namespace

size_t embeddedBlockSpan(std::string_view text, size_t at) {
  // Valid only when the start byte and the length byte are present, L is from 2 to 6, and all L +
  // 1 bytes fit. With text size 5 at 0, L 4 fits exactly, while L 5 gives 0. The kind is not
  // checked here.
  if (at + 1 >= text.size() || text[at] != kBlockStart) return 0;
  const auto length = static_cast<uint8_t>(text[at + 1]);
  if (length < kMinLength || length > kMaxLength || length >= text.size() - at) return 0;
  return size_t{length} + 1;
}

std::string encodeEmbeddedBlock(EmbeddedBlockKind kind, int32_t argument) {
  const BlockLayout* layout = layoutOf(kind);
  if (!layout) return {};
  std::string block{kBlockStart, static_cast<char>(layout->length), static_cast<char>(kind)};
  // Computed in 64 bits so that an argument near the int32 limit plus the offset cannot overflow.
  const int64_t wanted = int64_t{argument} + layout->offset;
  auto digit = [&](int64_t group) { block += static_cast<char>(group + kDigitOffset); };
  switch (layout->form) {
    case ValueForm::none:
      break;
    case ValueForm::oneByte:
      // Clamped so the byte is never below kDigitOffset; for kind 7, argument 5 stores 125 and
      // decodes back to 5.
      block += static_cast<char>(std::clamp<int64_t>(wanted, kDigitOffset, 255));
      break;
    case ValueForm::twoDigits: {
      // The first digit is not limited to 6 bits; it still has to fit a byte.
      const int64_t v = std::clamp<int64_t>(wanted, 0, (255 - kDigitOffset) * 64 + 63);
      digit(v / 64);
      digit(v % 64);
      break;
    }
    case ValueForm::threeDigits: {
      // 65535 gives digits 15, 63 and 63.
      const int64_t v = std::clamp<int64_t>(wanted, 0, 65535);
      digit(v >> 12);
      digit((v >> 6) & 63);
      digit(v & 63);
      break;
    }
  }
  if (layout->closing) block += kBlockStart;
  return block;
}

std::optional<EmbeddedBlock> decodeEmbeddedBlock(std::string_view text, size_t at) {
  const size_t span = embeddedBlockSpan(text, at);
  if (!span) return std::nullopt;
  EmbeddedBlock block;
  block.kind = static_cast<uint8_t>(text[at + 2]);
  block.size = span;
  const BlockLayout* layout = layoutOf(block.kind);
  // An unknown kind, a span that differs from the layout's length, or a value-less kind returns
  // with only kind and size set.
  if (!layout || layout->length + 1u != span || layout->form == ValueForm::none) return block;
  auto byteAt = [&](size_t k) { return int32_t{static_cast<uint8_t>(text[at + 3 + k])}; };
  int32_t stored = 0;
  switch (layout->form) {
    case ValueForm::none:
      break;
    case ValueForm::oneByte:
      stored = byteAt(0);
      break;
    case ValueForm::twoDigits:
      stored = (byteAt(0) - kDigitOffset) * 64 + (byteAt(1) - kDigitOffset);
      break;
    case ValueForm::threeDigits:
      stored = (byteAt(0) - kDigitOffset) * 4096 + (byteAt(1) - kDigitOffset) * 64 + (byteAt(2) - kDigitOffset);
      break;
  }
  // For kind 18, whose offset is 1000, a stored 1005 decodes to 5.
  block.argument = stored - layout->offset;
  return block;
}

// A valid block is stepped over whole, so a matching byte inside it is never returned; a start
// byte that fails the span test is compared like any other byte.
size_t findByteSkippingBlocks(std::string_view text, char byte, size_t from) {
  for (size_t i = from; i < text.size();) {
    if (const size_t span = embeddedBlockSpan(text, i)) {
      i += span;
      continue;
    }
    if (text[i] == byte) return i;
    ++i;
  }
  return std::string_view::npos;
}

std::string upgradeEmbeddedBlocks(const std::string& text) {
  if (text.find(kBlockStart) == std::string::npos) return text;
  std::string out;
  // Each upgraded block grows by exactly one byte, the inserted length.
  out.reserve(text.size() + text.size() / 4);
  for (size_t i = 0; i < text.size();) {
    // An old block is 0x01, the kind and L - 2 value bytes: L bytes in all.
    // One cut off by the end of the text is left as it is.
    if (text[i] == kBlockStart && i + 1 < text.size()) {
      const auto kind = static_cast<uint8_t>(text[i + 1]);
      if (isOldHeaderKind(kind)) {
        // Every kind in kOldHeaderKinds has a layout, so this pointer is not null. An old kind-7
        // block of three bytes comes out as four, with L 3 inserted after the start byte.
        const size_t length = layoutOf(kind)->length;
        if (length <= text.size() - i) {
          out += kBlockStart;
          out += static_cast<char>(length);
          out.append(text, i + 1, length - 1);
          i += length;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

std::string restoreEscapedCodes(const std::string& text) {
  return rewriteBlocks(text, [](std::string& out, std::string_view block) {
    const auto length = static_cast<uint8_t>(block[1]);
    const auto kind = static_cast<uint8_t>(block[2]);
    // Length-2 blocks with a code text become that text, and length-5 blocks of the dropped kinds
    // vanish; every other block is copied byte for byte.
    if (length == 2) {
      const std::string_view code = restoredCodeText(kind);
      if (!code.empty()) {
        out += code;
        return;
      }
    } else if (length == 5 && droppedOnRestore(kind)) {
      return;
    }
    out += block;
  });
}

std::string escapeBackslashes(const std::string& text) {
  return rewriteBlocks(text, [](std::string& out, std::string_view block) {
    // Only a block equal to the whole marker becomes a single backslash.
    if (block == kBackslashMarker)
      out += '\\';
    else
      out += block;
  });
}
