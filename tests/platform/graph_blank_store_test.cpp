// Blank graphs of screen size reuse the stores of deleted ones; whatever
// the old graph held, the new one starts blank.

#include "graphics_fixture.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/pixels.h"

namespace {

class GraphBlankStoreTest : public GraphicsTest {};

// Every pixel of the graph, as a count of those that are not `blank`.
int notBlank(int32_t graph, int w, int h, uint32_t blank) {
  int count = 0;
  for (int y = 0; y < h; y += 7)
    for (int x = 0; x < w; x += 5) count += kitGetGraphPixel(graph, x, y) != blank;
  count += kitGetGraphPixel(graph, w - 1, h - 1) != blank;
  return count;
}

TEST_F(GraphBlankStoreTest, AGraphMadeAfterOneIsDeletedStartsBlank) {
  constexpr int w = 640, h = 480;
  struct Kind {
    const char* name;
    int32_t (*make)();
    uint32_t blank;
  };
  const Kind kinds[] = {
      {"plain", [] { return kitMakeGraph(w, h); }, 0xFF000000u},
      {"drawable with alpha", [] { return kitMakeDrawableGraph(w, h, 1); }, 0u},
      {"drawable without alpha", [] { return kitMakeDrawableGraph(w, h, 0); }, 0xFF000000u},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    for (int round = 0; round < 3; ++round) {
      const int32_t a = kind.make();
      const int32_t b = kind.make();
      ASSERT_GT(a, 0);
      ASSERT_GT(b, 0);
      EXPECT_EQ(notBlank(a, w, h, kind.blank), 0) << "round " << round;
      EXPECT_EQ(notBlank(b, w, h, kind.blank), 0) << "round " << round;
      for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; x += 5) {
          kitSetGraphPixel(a, x, y, 0x80123456u);
          kitSetGraphPixel(b, x, y, 0x00FFFFFFu);
        }
      kitSetGraphPixel(a, w - 1, h - 1, 0xFFFFFFFFu);
      if (round == 1) {
        kitDeleteAllGraphs();
      } else {
        kitReleaseHandle(a);
        kitReleaseHandle(b);
      }
    }
  }
}

}  // namespace
