/*
 * String helpers: replacement, integer text, Base64 and URL encoding, CR LF conversion and run
 * collapsing, plus helpers that walk the embedded blocks of processed texts. blockSpan gives a
 * block's byte count clipped to the text. searchPieceSkippingBlocks searches in bounded pieces,
 * and findSkippingBlocks runs it as one piece over the whole text; needles longer than three bytes
 * go to findPlainText's memmem. toPlainText turns a processed text back into visible text, and
 * pathFromScriptText builds a file path through replaceAll and withRunsCollapsed.
 */
#include "core/text_helpers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "core/embedded_blocks.h"

namespace {

// Bytes a block occupies from its 0x01, never reaching past `size`.
size_t blockSpan(std::string_view text, size_t at) {
  // The length byte is read unsigned, so L runs 0 to 255; a 0x01 as the last byte has no length
  // byte and spans only itself. Example: 0x01 0x02 0x01 gives L = 2 and a span of 3.
  const size_t length = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
  // Clipping stops a length byte that claims more than is left from sending callers past the end;
  // for an `at` inside the text the span is at least 1, so a walk always moves on.
  return std::min(length + 1, text.size() - at);
}

}  // namespace

std::string replaceAll(const std::string& text, const std::string& search, const std::string& replacement) {
  if (search.empty()) return text;
  // Copied piece by piece: replacing in place moves the whole tail at each
  // match, which a long text with many matches pays for squared.
  std::string result;
  result.reserve(text.size());
  size_t from = 0;
  // Searching resumes after the match, so matches never overlap: "aaa" with search "aa" replaces
  // only the first two bytes.
  for (size_t at; (at = text.find(search, from)) != std::string::npos; from = at + search.size()) {
    result.append(text, from, at - from);
    result += replacement;
  }
  result.append(text, from, std::string::npos);
  return result;
}

const char* intToText(int value) {
  thread_local std::array<std::array<char, 256>, 10> buffers{};
  thread_local int index = 0;
  // The index moves on before each use, so the tenth call after this one gets this call's buffer
  // again.
  index = (index + 1) % 10;
  auto& buffer = buffers[static_cast<size_t>(index)];
  // The last byte is kept back for the terminator; a 32-bit int needs at most 11 characters, so
  // to_chars has room to spare.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size() - 1, value);
  *result.ptr = '\0';
  return buffer.data();
}

std::string encodeBase64(const void* bytes, size_t count) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (!bytes || count == 0) return {};
  const auto* in = static_cast<const unsigned char*>(bytes);
  std::string out;
  // Four characters for each started group of three bytes: 4 bytes make 2 groups and 8 characters.
  out.reserve((count + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    // Three bytes make 24 bits, cut into four 6-bit alphabet indexes from the top.
    const uint32_t group = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(kAlphabet[(group >> 6) & 63]);
    out.push_back(kAlphabet[group & 63]);
  }
  const size_t rest = count - i;
  // A lone last byte gives two characters and "==", two bytes give three and "=": "M" (0x4D)
  // yields indexes 19 and 16, so "TQ==".
  if (rest > 0) {
    uint32_t group = uint32_t{in[i]} << 16;
    if (rest == 2) group |= uint32_t{in[i + 1]} << 8;
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::string encodeUrl(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Worst case: every byte becomes three characters.
  out.reserve(text.size() * 3);
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    const bool alphanumeric = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9');
    if (alphanumeric || b == '&' || b == '*' || b == '-' || b == '.' || b == '=' || b == '_') {
      out.push_back(ch);
    } else if (b == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      // High nibble first: "/" (0x2F) becomes "%2F", and a byte above 0x7F such as 0xE3 becomes
      // "%E3" because it was read unsigned.
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

size_t findPlainText(std::string_view text, std::string_view needle, size_t from) {
  // The bound is written as a subtraction so that from plus the needle size cannot overflow; a
  // start past the end finds nothing, and an empty needle matches at `from` itself, even at the
  // end.
  if (from > text.size() || needle.size() > text.size() - from) return std::string_view::npos;
  if (needle.empty()) return from;
  // The C library's memmem runs in linear time (two-way matching);
  // std::string::find compares at every position and pays the needle's
  // length at each one.
  const void* at = memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
  return at ? static_cast<size_t>(static_cast<const char*>(at) - text.data()) : std::string_view::npos;
}

TextSearchPiece searchPieceSkippingBlocks(std::string_view text, std::string_view needle, size_t from,
                                          size_t budget) {
  constexpr size_t npos = std::string_view::npos;
  // Nothing to look for or nowhere left: both fields npos, which also tells a caller to stop.
  if (needle.empty() || from >= text.size() || needle.size() > text.size()) return {};
  // A budget of zero would never move on.
  budget = std::max<size_t>(budget, 1);
  if (needle.size() > 3) {
    // Each piece reads its positions and the needle behind the last of them.
    const size_t positions = std::min(budget, text.size() - from);
    // The window lets a match that starts at the last of the positions still be read whole.
    // Example: 100 bytes, a 5-byte needle, from 0, budget 10: positions 10, window 14, matches
    // starting at 0 to 9 can be found, and the next piece goes on at 10.
    const size_t window = std::min(positions + needle.size() - 1, text.size() - from);
    // Cutting the view at from + window keeps memmem from reading further than this piece allows.
    const size_t found = findPlainText(text.substr(0, from + window), needle, from);
    if (found != npos) return {found, npos};
    const size_t next = from + positions;
    // Once the needle no longer fits from `next`, no later piece could match.
    return {npos, next + needle.size() <= text.size() ? next : npos};
  }
  // A needle that begins with 0x01 is looking for a block, so blocks are then compared instead of
  // stepped over.
  const bool skipBlocks = needle.front() != kBlockStart;
  const size_t last = text.size() - needle.size();
  // The piece looks at positions [from, stop); a block skip may carry position past stop, and the
  // next piece then starts there, never inside the block.
  const size_t stop = from + std::min(budget, text.size() - from);
  size_t position = from;
  while (position <= last) {
    if (position >= stop) return {npos, position};
    if (skipBlocks && text[position] == kBlockStart) {
      // Stepping over the whole block keeps a short needle from matching its length, kind or
      // argument bytes.
      position += blockSpan(text, position);
      continue;
    }
    if (text.compare(position, needle.size(), needle) == 0) return {position, npos};
    ++position;
  }
  // Position passed the last place the needle fits: no match and no further piece.
  return {};
}

int findSkippingBlocks(const std::string& text, const std::string& needle, int start) {
  const size_t from = start < 0 ? 0 : static_cast<size_t>(start);
  // A budget of the text's size covers every position after `from` in one piece, so `next` is
  // never needed.
  const TextSearchPiece piece = searchPieceSkippingBlocks(text, needle, from, text.size());
  return piece.found == std::string_view::npos ? -1 : static_cast<int>(piece.found);
}

std::string toPlainText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != kBlockStart) {
      out.push_back(text[i]);
      ++i;
      continue;
    }
    // A 0x01 in the last two bytes has no kind byte; it and whatever follows are dropped.
    if (i + 2 >= text.size()) break;  // the length or kind byte is missing
    const int kind = static_cast<unsigned char>(text[i + 2]);
    const size_t afterBlock = i + blockSpan(text, i);
    if (kind == 1) {
      out.push_back('\\');
      // The escaped backslash steps exactly three bytes, whatever its length byte says.
      i += 3;
    } else if (kind == 9) {
      // A ruby text: the base text up to "," stays, the reading up to "]" goes.
      const size_t comma = text.find(',', afterBlock);
      if (comma == std::string::npos) {
        // Without a comma the rest of the text counts as base text and ends the walk.
        out.append(text, afterBlock, std::string::npos);
        break;
      }
      out.append(text, afterBlock, comma - afterBlock);
      const size_t close = text.find(']', comma);
      // A reading without "]" drops the rest of the text.
      if (close == std::string::npos) break;
      i = close + 1;
    } else if (kind == 23 || kind == 34) {
      const size_t close = text.find(']', afterBlock);
      // As with kind 9, a missing "]" drops the rest of the text.
      if (close == std::string::npos) break;
      i = close + 1;
    } else {
      // Other kinds lose only their own bytes; text after the block is kept.
      i = afterBlock;
    }
  }
  return out;
}

std::string pathFromScriptText(std::string text) {
  // A "\" put for a block never joins bytes into another block, so one
  // pass takes every block; halving "\\\\" until none is left leaves one
  // backslash of every run, which one pass gives too.
  const std::string marker("\x01\x02\x01", 3);  // the escaped backslash block
  // Example: two escaped backslash blocks in a row become two backslashes, and the run then
  // collapses to one.
  return withRunsCollapsed(replaceAll(text, marker, "\\"), '\\');
}

std::string withRunsCollapsed(std::string_view text, char byte) {
  std::string collapsed;
  collapsed.reserve(text.size());
  for (const char ch : text) {
    // Only the first byte of a run is written; a byte that differs from the last one written is
    // always kept. Example: "a", three backslashes, "b" becomes "a", one backslash, "b".
    if (ch == byte && !collapsed.empty() && collapsed.back() == byte) continue;
    collapsed.push_back(ch);
  }
  return collapsed;
}

std::string withCrLfLineEnds(std::string_view text) {
  std::string converted;
  // Room for about one inserted CR every 16 bytes plus two; more line feeds only make the string
  // grow.
  converted.reserve(text.size() + text.size() / 16 + 2);
  for (size_t i = 0; i < text.size(); ++i) {
    // Checking the previous input byte, not the output, keeps existing CR LF pairs single:
    // "a\nb\r\n" gives "a\r\nb\r\n", and a lone CR stays as it is.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) converted.push_back('\r');
    converted.push_back(text[i]);
  }
  return converted;
}
