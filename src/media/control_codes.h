#pragma once
// The control codes of game texts and the tokenizer that finds them.
//
// A code is a short backslash sequence ("\v[12]", "\c[2]", "\E") or one of
// "<L>", "<C>", "<R>". Value codes (kinds 10 to 52) stand for a game value;
// display codes (101 to 150) become embedded blocks for the renderer, except
// "\pic[", which stands for a picture's text but counts as a display code
// for the values-only rule. Codes written with "[" take an argument that
// runs to the next "]"; expansion reads it, the tokenizer only finds the
// code's start. Codes are case-sensitive.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

enum ControlCodeKind : int32_t {
  kCodeEscapedBackslash = 1,  // "\\"
  kCodeLoneBackslash = 2,     // "\" before a byte that starts no code
  kCodeVariable = 10,         // "\v["; "\v1[" to "\v9[" are 11 to 19
  kCodeStringVariable = 20,
  kCodeSelf = 30,
  kCodeCommonSelf = 31,
  kCodeSystemVariable = 40,
  kCodeSystemString = 41,
  kCodeUserDatabase = 50,
  kCodeChangeableDatabase = 51,
  kCodeSystemDatabase = 52,
  kCodeCarriageReturn = 100,
  kCodeColor = 101,
  kCodeFontSlot = 102,
  kCodeFontSize = 103,
  kCodeLineHeight = 104,
  kCodeOutlineOn = 105,
  kCodeOutlineOff = 106,
  kCodeLetterSpacing = 107,
  kCodeRuby = 108,
  kCodeInstantOn = 112,
  kCodeInstantOff = 113,
  kCodeSpeed = 114,
  kCodeShortWait = 116,
  kCodeKeyWait = 117,
  kCodeAutoClose = 120,
  kCodeLineSpacing = 122,
  kCodeAlignLeft = 123,
  kCodeAlignCenter = 124,
  kCodeAlignRight = 125,
  kCodeIcon = 126,
  kCodeImage = 127,
  kCodePenMoveX = 130,
  kCodePenMoveY = 131,
  kCodeAntialiasOn = 132,
  kCodeAntialiasOff = 133,
  kCodePenX = 135,
  kCodePenY = 136,
  kCodeIconSharp = 137,
  kCodeOutlineColor = 141,
  kCodeImageSharp = 142,
  kCodeOutlineWidth = 143,
  kCodeShadowColor = 144,
  kCodeImageSize = 145,
  kCodeLineStartX = 146,
  kCodeFontSizeStep = 147,
  kCodeShadowOn = 148,
  kCodeShadowOff = 149,
  kCodePictureText = 150,
};

inline bool isValueCode(int32_t kind) { return kind >= kCodeVariable && kind <= kCodeSystemDatabase; }

// The bytes that make up the code as the tokenizer matches it: through its
// "[" for codes with an argument ("\\cself["), the whole code otherwise
// ("\\E", "<C>"). The escapes give "\\\\" and "\\", the carriage return
// "\r"; an unknown kind gives the empty text.
std::string_view controlCodeSpelling(int32_t kind);

// Lists every code of `text` in text order: the byte index of its first
// byte into `positions` and its kind into `kinds` (both appended to).
// Embedded blocks are stepped over whole. With `valuesOnly` only value
// codes are listed; the walk is the same.
void tokenizeControlCodes(std::string_view text, std::vector<size_t>& positions, std::vector<ControlCodeKind>& kinds,
                          bool valuesOnly);

// The same walk in pieces, so that a long text's codes need not all be held
// at once. `from` is a place where a walk from the text's start stands (0,
// or a piece's `next`); codes are listed into `out` until it is full or the
// walk reaches `until`. `next` is where the walk stands then, from which the
// next piece goes on; `count` is how many codes went into `out`.
struct ListedControlCode {
  size_t at;
  ControlCodeKind kind;
};
struct ControlCodePiece {
  size_t next;
  size_t count;
};
ControlCodePiece listControlCodes(std::string_view text, size_t from, size_t until, std::span<ListedControlCode> out,
                                  bool valuesOnly);

// Bytes of the UTF-8 character at `at`: 2 to 4 for a well-formed sequence
// that ends inside the text, 1 for anything else (ASCII, a continuation
// byte, a bad lead byte or a cut sequence), so a walk never skips a code or
// a block that follows broken text. 0 at or past the end.
size_t utf8SequenceLength(std::string_view text, size_t at);

// The leading decimal integer of the text from `at`: white space, an
// optional sign, then digits up to the first other byte; no digits give 0.
// Runs beyond the 32-bit range stop at its ends.
int32_t leadingNumberAt(std::string_view text, size_t at);
