/*
 * Finds the control codes of a game text in one forward walk over its bytes. Spelling tables keyed
 * by the byte after the backslash mean findBackslashCode tries only the few codes that byte can
 * start. A 256-entry byte filter lets the walk pass plain ASCII without further tests.
 * listControlCodes does the walk in resumable pieces into a caller's buffer, and
 * tokenizeControlCodes repeats it until the text ends, so both find the same codes at the same
 * positions. controlCodeSpelling reads the same tables the other way, from kind to spelling.
 */
#include "media/control_codes.h"

#include <algorithm>
#include <array>
#include <climits>
#include <span>

#include "core/embedded_blocks.h"

namespace {

// One spelling as it must stand at the start of the text to match: from the backslash through the
// "[" when the code takes an argument.
struct CodeSpelling {
  std::string_view text;
  ControlCodeKind kind;
};

// The codes a backslash and one byte can start, in the order they are
// tried. "\v" is decided by hand (see findBackslashCode).
constexpr CodeSpelling kCodesC[] = {{"\\cself[", kCodeCommonSelf}, {"\\c[", kCodeColor},
                                    {"\\cE[", kCodeOutlineColor},  {"\\cS[", kCodeShadowColor},
                                    {"\\cdb[", kCodeChangeableDatabase}};
constexpr CodeSpelling kCodesF[] = {{"\\f[", kCodeFontSize}, {"\\font[", kCodeFontSlot}, {"\\f+[", kCodeFontSizeStep}};
constexpr CodeSpelling kCodesI[] = {{"\\i[", kCodeIcon},
                                    {"\\img[", kCodeImage},
                                    {"\\iS[", kCodeIconSharp},
                                    {"\\imgS[", kCodeImageSharp},
                                    {"\\isize[", kCodeImageSize}};
constexpr CodeSpelling kCodesM[] = {{"\\m[", kCodeLineHeight}, {"\\mx[", kCodePenMoveX}, {"\\my[", kCodePenMoveY}};
constexpr CodeSpelling kCodesS[] = {{"\\s[", kCodeStringVariable}, {"\\sdb[", kCodeSystemDatabase},
                                    {"\\self[", kCodeSelf},        {"\\sh+", kCodeShadowOn},
                                    {"\\sh-", kCodeShadowOff},     {"\\sp[", kCodeSpeed},
                                    {"\\space[", kCodeLineSpacing}, {"\\sys[", kCodeSystemVariable},
                                    {"\\sysS[", kCodeSystemString}};
constexpr CodeSpelling kCodesA[] = {{"\\ax[", kCodePenX}, {"\\ay[", kCodePenY}};
constexpr CodeSpelling kCodesUpperA[] = {{"\\A+", kCodeAntialiasOn}, {"\\A-", kCodeAntialiasOff}};
constexpr CodeSpelling kCodesB[] = {{"\\bx[", kCodeLineStartX}};
constexpr CodeSpelling kCodesP[] = {{"\\pic[", kCodePictureText}};
constexpr CodeSpelling kCodesU[] = {{"\\udb[", kCodeUserDatabase}};
constexpr CodeSpelling kCodesW[] = {{"\\wE[", kCodeOutlineWidth}};
constexpr CodeSpelling kCodesMinus[] = {{"\\-[", kCodeLetterSpacing}};
constexpr CodeSpelling kCodesR[] = {{"\\r[", kCodeRuby}};
constexpr CodeSpelling kCodesShort[] = {{"\\!", kCodeKeyWait},    {"\\.", kCodeShortWait}, {"\\<", kCodeInstantOff},
                                        {"\\>", kCodeInstantOn},  {"\\^", kCodeAutoClose}, {"\\E", kCodeOutlineOn},
                                        {"\\N", kCodeOutlineOff}};

// Indexed by kind minus kCodeVariable minus 1, so kind 11 gives "\v1["; the walk decides these
// kinds by hand instead of through this table.
constexpr std::string_view kSpareVariableSpellings[] = {"\\v1[", "\\v2[", "\\v3[", "\\v4[", "\\v5[",
                                                        "\\v6[", "\\v7[", "\\v8[", "\\v9["};

// The codes that begin with a backslash and `letter`; empty when none does.
std::span<const CodeSpelling> codesStartingWith(char letter) {
  switch (letter) {
    case 'c': return kCodesC;
    case 'f': return kCodesF;
    case 'i': return kCodesI;
    case 'm': return kCodesM;
    case 's': return kCodesS;
    case 'a': return kCodesA;
    case 'A': return kCodesUpperA;
    case 'b': return kCodesB;
    case 'p': return kCodesP;
    case 'u': return kCodesU;
    case 'w': return kCodesW;
    case '-': return kCodesMinus;
    case 'r': return kCodesR;
    // The one-byte codes share one table, so the entry whose second byte is `letter` is returned
    // as a one-element span, and "\!" is the only spelling tried after '!'.
    case '!': case '.': case '<': case '>': case '^': case 'E': case 'N': {
      for (const CodeSpelling& code : kCodesShort)
        if (code.text[1] == letter) return {&code, 1};
      return {};
    }
    default: return {};
  }
}

// No ControlCodeKind has the value 0, so 0 marks a place where no code was found.
constexpr int kNoCode = 0;

// The bytes the walk must look at: those that start a code or a block, and
// those that lead a character of more than one byte.
constexpr std::array<bool, 256> kMayStartCode = [] {
  std::array<bool, 256> may{};
  for (size_t c = 0x80; c < may.size(); ++c) may[c] = true;
  // Every byte from 0x80 up is marked so that the walk steps over a whole UTF-8 character instead
  // of its continuation bytes one by one.
  for (const char c : {kBlockStart, '\r', '<', '\\'}) may[static_cast<unsigned char>(c)] = true;
  return may;
}();

// The code whose backslash is at `i` (text[i] is "\" and i + 1 is inside
// the text): its kind, or kNoCode when the letters behind the backslash
// begin codes but none of them matches.
int32_t findBackslashCode(std::string_view text, size_t i) {
  const std::string_view rest = text.substr(i);
  const char letter = text[i + 1];
  // For "\v" the third byte decides. "\v3[" gives kind 13, while "\v0[" and "\vx[" give kNoCode.
  // In "\v[5]" the byte at rest[3] is '5', so the first test fails and the second accepts it. A
  // bare "\v[" at the very end of the text is no code.
  if (letter == 'v') {
    if (rest.size() > 3 && rest[3] == '[') {
      return rest[2] >= '1' && rest[2] <= '9' ? kCodeVariable + (rest[2] - '0') : kNoCode;
    }
    // A bare "\v[" counts only with something behind it.
    return rest.size() > 3 && rest[2] == '[' ? kCodeVariable : kNoCode;
  }
  const std::span<const CodeSpelling> codes = codesStartingWith(letter);
  // A letter that starts no code gives a lone backslash, but a letter whose codes all fail to
  // match gives kNoCode, so "\q" is listed and "\cx" is not; "\pic[" as the last bytes of the text
  // is also skipped below.
  if (codes.empty()) return kCodeLoneBackslash;
  for (const CodeSpelling& code : codes) {
    if (!rest.starts_with(code.text)) continue;
    if (code.kind == kCodePictureText && rest.size() == code.text.size()) continue;
    return code.kind;
  }
  return kNoCode;
}

}  // namespace

std::string_view controlCodeSpelling(int32_t kind) {
  switch (kind) {
    case kCodeEscapedBackslash: return "\\\\";
    case kCodeLoneBackslash: return "\\";
    case kCodeCarriageReturn: return "\r";
    case kCodeVariable: return "\\v[";
    case kCodeAlignLeft: return "<L>";
    case kCodeAlignCenter: return "<C>";
    case kCodeAlignRight: return "<R>";
    default: break;
  }
  // Any other kind is searched for under every letter that starts codes, in table order; an
  // unknown kind finds nothing and gives the empty view.
  if (kind > kCodeVariable && kind <= kCodeVariable + 9) return kSpareVariableSpellings[kind - kCodeVariable - 1];
  for (char letter : std::string_view("cfimsaAbpuw-r!.<>^EN")) {
    for (const CodeSpelling& code : codesStartingWith(letter))
      if (code.kind == kind) return code.text;
  }
  return {};
}

size_t utf8SequenceLength(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t n = 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    n = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    n = 4;
  if (n == 1 || n > text.size() - at) return 1;
  // Each announced follower must have the form 10xxxxxx. C3 A9 passes and gives 2, while C3 41
  // gives 1, so the 'A' is then looked at on its own.
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

int32_t leadingNumberAt(std::string_view text, size_t at) {
  size_t i = at;
  auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // The magnitude stops at 2147483648, one past INT_MAX. Negated, that is exactly INT_MIN, and
    // unsigned it is cut to INT_MAX below: "-99999999999" gives INT_MIN and "3000000000" gives
    // INT_MAX.
    if (magnitude > int64_t{INT_MAX} + 1) magnitude = int64_t{INT_MAX} + 1;
  }
  if (negative) return static_cast<int32_t>(-magnitude);
  return static_cast<int32_t>(magnitude > INT_MAX ? INT_MAX : magnitude);
}

ControlCodePiece listControlCodes(std::string_view text, size_t from, size_t until, std::span<ListedControlCode> out,
                                  bool valuesOnly) {
  size_t count = 0;
  size_t i = from;
  const size_t end = std::min(until, text.size());
  while (i < end) {
    const char c = text[i];
    // Most of a text is plain ASCII, which starts no code.
    if (!kMayStartCode[static_cast<unsigned char>(c)]) {
      ++i;
      continue;
    }
    int32_t kind = kNoCode;
    size_t step = 1;
    if (c == kBlockStart) {
      const size_t span = embeddedBlockSpan(text, i);
      // A block-start byte that embeddedBlockSpan does not accept (span 0) is passed over as one
      // plain byte.
      step = span ? span : 1;
    } else if (c == '\r') {
      kind = kCodeCarriageReturn;
    } else if (c == '<') {
      // The test reaches against the whole text rather than `until`, as findBackslashCode does, so
      // a code that starts before `until` may read bytes beyond it.
      if (i + 2 < text.size() && text[i + 2] == '>') {
        const char side = text[i + 1];
        kind = side == 'L' ? kCodeAlignLeft : side == 'C' ? kCodeAlignCenter : side == 'R' ? kCodeAlignRight : kNoCode;
        if (kind != kNoCode) step = 3;
      }
    } else if (c == '\\') {
      if (i + 1 >= text.size()) {
        kind = kCodeLoneBackslash;
      } else if (text[i + 1] == '\\') {
        // The second backslash is taken with the first and starts nothing.
        kind = kCodeEscapedBackslash;
        step = 2;
      } else {
        // The code's letters are examined again as ordinary text.
        kind = findBackslashCode(text, i);
      }
    } else {
      step = utf8SequenceLength(text, i);
    }
    // With valuesOnly the other codes are stepped over exactly as in a full walk and only left
    // unlisted, so positions and `next` agree with an unrestricted walk.
    if (kind != kNoCode && !(valuesOnly && !isValueCode(kind))) {
      // Full: the next piece's walk starts at this code, as this one would go on.
      if (count == out.size()) return {i, count};
      out[count++] = {i, static_cast<ControlCodeKind>(kind)};
    }
    // Every backslash code but "\\" steps one byte. In "\<L>" the walk lists kCodeInstantOff at
    // the backslash, then finds "<L>" at the next byte and lists kCodeAlignLeft.
    i += step;
  }
  return {i, count};
}

void tokenizeControlCodes(std::string_view text, std::vector<size_t>& positions, std::vector<ControlCodeKind>& kinds,
                          bool valuesOnly) {
  // When a piece fills, its `next` is the position of the first unlisted code, which lies past
  // `from` because 256 codes came before it, so each pass advances and the loop ends at the text's
  // end.
  ListedControlCode piece[256];
  for (size_t from = 0; from < text.size();) {
    const ControlCodePiece listed = listControlCodes(text, from, text.size(), piece, valuesOnly);
    for (size_t k = 0; k < listed.count; ++k) {
      positions.push_back(piece[k].at);
      kinds.push_back(piece[k].kind);
    }
    from = listed.next;
  }
}
