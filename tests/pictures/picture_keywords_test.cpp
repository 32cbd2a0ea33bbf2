// Reading the cut keyword's numbers between their separators.

#include <gtest/gtest.h>

#include "pictures/picture_keywords.h"

namespace {

TEST(PictureKeywordsTest, CutNumbersAreReadBetweenTheirSeparators) {
  struct Case {
    const char* source;
    bool isCut;
    int32_t x1, x2, y1, y2;
    const char* rest;
  };
  const Case cases[] = {
      {"<CUT/X10-50/Y0-40>a.png", true, 10, 50, 0, 40, "a.png"},
      {"<CUT/X10-50/Y0-40><SCREENSHOT>", true, 10, 50, 0, 40, "<SCREENSHOT>"},
      // The first "-" from byte 6 ends x1, so a sign there leaves x1 empty.
      {"<CUT/X-5-10/Y1-2>a.png", true, 0, 5, 1, 2, "a.png"},
      {"<CUT/X5--10/Y1--2>a.png", true, 5, -10, 1, -2, "a.png"},
      {"<CUT/Xab-cd/Yef-gh>a.png", true, 0, 0, 0, 0, "a.png"},
      // Without "/Y" nothing after x2 is found; without ">" the whole
      // keyword stays the source.
      {"<CUT/X1-2-3-4>a.png", true, 1, 2, 0, 0, "<CUT/X1-2-3-4>a.png"},
      {"<CUT/X1-2/Y3-4a.png", true, 1, 2, 3, 4, "<CUT/X1-2/Y3-4a.png"},
      {"<CUT/X99999999999-1/Y0-1>", true, 2147483647, 1, 0, 1, ""},
      {"<CUT/X1-2/Y3>", false, 0, 0, 0, 0, ""},
      {"<cut/X10-50/Y0-40>a.png", false, 0, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    CutKeyword cut;
    ASSERT_EQ(parseCutKeyword(c.source, cut), c.isCut);
    if (!c.isCut) continue;
    EXPECT_EQ(cut.x1, c.x1);
    EXPECT_EQ(cut.x2, c.x2);
    EXPECT_EQ(cut.y1, c.y1);
    EXPECT_EQ(cut.y2, c.y2);
    EXPECT_EQ(cut.source, c.rest);
  }
}

}  // namespace
