/*
 * Reads the keywords a picture show puts in its source text. A shape keyword is matched by its
 * leading bytes and sets the picture's shape kind, variant and fill. A cut keyword is split into
 * four numbers, found by searching for each separator after the previous one, plus the source that
 * follows. The helpers keep every search at npos once one separator is missing, so a missing piece
 * reads as the rest of the text or as 0.
 */
#include "pictures/picture_keywords.h"

#include <string_view>

#include "media/control_codes.h"

namespace {

bool keywordAt(std::string_view text, std::string_view prefix, size_t at = 0) {
  // The size test keeps substr from throwing when the offset lies past the end.
  return text.size() >= at && text.substr(at).starts_with(prefix);
}

// The lenient decimal reading of text[begin, end); past the text gives 0.
int32_t numberBetween(std::string_view text, size_t begin, size_t end) {
  if (begin >= text.size()) return 0;
  // An npos end passes npos as the length, which substr takes as the rest of the text.
  return leadingNumberAt(text.substr(begin, end == std::string_view::npos ? end : end - begin), 0);
}

size_t after(size_t separator, size_t length) {
  return separator == std::string_view::npos ? std::string_view::npos : separator + length;
}

size_t findFrom(std::string_view text, std::string_view what, size_t at) {
  return at == std::string_view::npos ? std::string_view::npos : text.find(what, at);
}

int32_t triangleDirection(std::string_view source) {
  constexpr std::string_view kDirections[] = {"DOWN>", "LEFT>", "RIGHT>", "UP>"};
  for (int32_t i = 0; i < 4; ++i)
    if (keywordAt(source, kDirections[i], 5)) return i + 1;
  return -1;
}

// Six digits taken from bytes 7-9 and 11-13: start colour, then end colour.
int32_t gradientNumber(std::string_view source) {
  // Only reached with a 15-byte source, so bytes 7 to 13 exist; byte 10 is skipped.
  const char digits[] = {source[7], source[8], source[9], source[11], source[12], source[13]};
  return leadingNumberAt(std::string_view(digits, 6), 0);
}

}  // namespace

ShapeKeywordOutcome applyShapeKeyword(Picture& picture, const std::string& source) {
  const std::string_view text = source;
  // FRAME is searched in the whole source, not only inside the keyword.
  const bool frame = text.find("FRAME") != std::string_view::npos;
  if (keywordAt(text, "<SQUARE>") || keywordAt(text, "<CIRCLE>")) {
    // Byte 1 tells the two apart: 'S' gives kind 0, 'C' gives kind 2.
    picture.shapeKind = text[1] == 'S' ? 0 : 2;
    if (frame) picture.shapeFilled = 0;
    return ShapeKeywordOutcome::shape;
  }
  if (keywordAt(text, "<LINE>")) {
    picture.shapeKind = 1;
    return ShapeKeywordOutcome::shape;
  }
  if (keywordAt(text, "<TRI-")) {
    picture.shapeKind = 3;
    if (frame) picture.shapeFilled = 0;
    const int32_t direction = triangleDirection(text);
    if (direction < 0) return ShapeKeywordOutcome::triangleWithoutDirection;
    picture.shapeVariant = direction;
    return ShapeKeywordOutcome::shape;
  }
  // A gradient keyword must be exactly 15 bytes long.
  if ((keywordAt(text, "<GRADX-") || keywordAt(text, "<GRADY-")) && text.size() == 15) {
    picture.shapeKind = text[5] == 'X' ? 4 : 5;
    picture.shapeVariant = gradientNumber(text);
    return ShapeKeywordOutcome::shape;
  }
  return ShapeKeywordOutcome::noShape;
}

bool parseCutKeyword(const std::string& source, CutKeyword& cut) {
  const std::string_view text = source;
  // Example "<CUT/X10-20/Y5-8>img": the dashes are at 8 and 14, "/Y" at 11 and ">" at 16, giving
  // x1 10, x2 20, y1 5, y2 8 and the source "img".
  if (!keywordAt(text, "<CUT/X") || text.size() < 14) return false;
  constexpr size_t npos = std::string_view::npos;
  const size_t firstDash = text.find('-', 6);
  const size_t x2Start = after(firstDash, 1);
  const size_t slashY = findFrom(text, "/Y", x2Start);
  const size_t y1Start = after(slashY, 2);
  const size_t secondDash = findFrom(text, "-", y1Start);
  const size_t y2Start = after(secondDash, 1);
  const size_t close = findFrom(text, ">", y2Start);
  cut.x1 = numberBetween(text, 6, firstDash);
  cut.x2 = numberBetween(text, x2Start, slashY);
  cut.y1 = numberBetween(text, y1Start, secondDash);
  cut.y2 = numberBetween(text, y2Start, close);
  // With no closing ">" the whole keyword stays as the source.
  cut.source = close == npos ? source : source.substr(close + 1);
  return true;
}
