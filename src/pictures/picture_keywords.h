#pragma once
// The "<...>" keywords of picture shows that the show itself reads: the
// shapes of window-skin-or-shape shows and the cut region in front of an
// image source. Keywords compare bytes, case-sensitively, at the start.

#include <cstdint>
#include <string>

#include "pictures/picture.h"

enum class ShapeKeywordOutcome {
  shape,                      // shapeKind (and its variant and fill) set
  triangleWithoutDirection,   // a triangle; the variant is left as it was
  noShape,                    // nothing matched; the picture is unchanged
};

// Sets shapeKind, shapeVariant and, for "FRAME" in a box, oval or triangle
// keyword, shapeFilled 0. The first keyword that matches wins.
ShapeKeywordOutcome applyShapeKeyword(Picture& picture, const std::string& source);

// "<CUT/X" x1 "-" x2 "/Y" y1 "-" y2 ">" followed by the real source.
struct CutKeyword {
  int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  // The source after the ">", or the whole keyword when no ">" closes it.
  std::string source;
};
// False when the source is no cut keyword (other start, or under 14 bytes).
// Each number is read leniently between its separators; a missing
// separator leaves the rest of the text to the number before it.
bool parseCutKeyword(const std::string& source, CutKeyword& cut);
