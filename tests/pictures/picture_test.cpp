// The picture record: reset values, the value in effect, copy and move.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pictures/picture.h"
#include "platform/graph.h"
#include "platform/handles.h"

namespace {

// A member of the record beside the value it should hold; any number type,
// compared as double.
struct ResetValueCase {
  // Both values are converted to double, so integer, byte and floating members can share one table
  // and one comparison.
  template <class Actual, class Expected>
  ResetValueCase(const char* name, Actual a, Expected e)
      : member(name), actual(static_cast<double>(a)), expected(static_cast<double>(e)) {}
  const char* member;
  double actual;
  double expected;
};

TEST(PictureRecord, ANewRecordHoldsTheResetValues) {
  const Picture p;
  // The tone values pack 100 into each of three base-256 digits.
  const ResetValueCase cases[] = {
      {"number", p.number, -1},
      {"targetZoomX", p.targetZoomX, 100.0},
      {"startZoomX", p.startZoomX, 100.0},
      {"targetZoomY", p.targetZoomY, 100.0},
      {"startZoomY", p.startZoomY, 100.0},
      {"targetPattern", p.targetPattern, 1},
      {"startPattern", p.startPattern, 1},
      {"divisionsX", p.divisionsX, 1},
      {"divisionsY", p.divisionsY, 1},
      {"toneTarget", p.toneTarget, 100 * 65536 + 100 * 256 + 100},
      {"toneStart", p.toneStart, 100 * 65536 + 100 * 256 + 100},
      {"pointZoomTarget", p.pointZoomTarget, 100},
      {"pointZoomStart", p.pointZoomStart, 100},
      {"zoomScaleTargetX", p.zoomScaleTargetX, 100},
      {"zoomScaleStartY", p.zoomScaleStartY, 100},
      {"showOriginMap", p.showOriginMap, -1},
      {"showOriginLine", p.showOriginLine, -1},
      {"moveOriginEvent", p.moveOriginEvent, -1},
      {"moveOriginCommon", p.moveOriginCommon, -1},
      {"shapeKind", p.shapeKind, -1},
      {"shapeVariant", p.shapeVariant, -1},
      {"shapeFilled", p.shapeFilled, 1},
      {"videoPosition", p.videoPosition, -1},
      {"videoPlaying", p.videoPlaying, -1},
      {"filterCopyHandle", p.filterCopyHandle, -1},
      {"originalGraphHandle", p.originalGraphHandle, -1},
      {"lastDrawnOpacity", p.lastDrawnOpacity, -1},
      {"drawnLeft", p.drawnLeft, -100.0},
      {"drawnRight", p.drawnRight, -100.0},
      {"drawnTop", p.drawnTop, -100.0},
      {"drawnBottom", p.drawnBottom, -100.0},
      {"hidden", p.hidden, 1},
      {"erased", p.erased, 0},
      {"graphHandle", p.graphHandle, 0},
      {"captureKind", p.captureKind, 0},
      {"remainingFrames", p.remainingFrames, 0},
      // Members the reset leaves alone start at zero.
      {"startCornerX[3]", p.startCornerX[3], 0},
      {"drawnCorners[7]", p.drawnCorners[7], 0},
      {"videoVolume", p.videoVolume, 0},
      {"videoSpeed", p.videoSpeed, 0},
  };
  // The member name is printed with each failure, so a wrong reset value names its field.
  for (const ResetValueCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.member;
  // All containers and the source name start empty, and the renderer starts with its own default
  // font size.
  EXPECT_TRUE(p.cellHandles.empty() && p.delayQueue.empty() && p.filters.empty() && p.sourceName.empty());
  EXPECT_EQ(p.textRenderer.fontSize, TextRenderer().fontSize);
}

TEST(PictureRecord, TheResetEmptiesOnlyTheDelayQueue) {
  Picture p;
  p.sourceName = "a.png";
  p.cellHandles = {7};
  p.delayQueue = {{3, 2}};
  p.delayStrings = {{""}};
  p.textRenderer.shownText = "hello";
  p.number = 12;
  p.videoVolume = 40;
  // The reset touches only the numbers and the delay queue. Strings, cells, renderer text and the
  // video volume survive, even though delayStrings then no longer matches the empty queue.
  resetPicture(p);
  EXPECT_TRUE(p.delayQueue.empty());
  EXPECT_EQ(p.delayStrings.size(), 1u);
  EXPECT_EQ(p.sourceName, "a.png");
  EXPECT_EQ(p.cellHandles.size(), 1u);
  EXPECT_EQ(p.textRenderer.shownText, "hello");
  // The number returns to -1 like any other reset value.
  EXPECT_EQ(p.number, -1);
  EXPECT_EQ(p.videoVolume, 40);
}

TEST(PictureRecord, ValueInEffectRunsFromStartToTarget) {
  struct Case {
    int32_t target, start, remaining, total, whole;
    double exact;
  };
  // Each row is target, start, remaining, total, then the integer and double results. Worked from
  // the rows: the value is target - (target - start) × remaining / total, truncated for integers.
  // If remaining is 0 or below, the target is returned, and a total below 1 counts as 1.
  const Case cases[] = {
      {0, 100, 10, 10, 100, 100.0},    // the first frame of the move shows the start
      {0, 100, 5, 10, 50, 50.0},
      {0, 100, 0, 10, 0, 0.0},         // the move has ended
      {0, 100, -1, 10, 0, 0.0},        // no move runs
      {0, 100, -7, 10, 0, 0.0},        // an erase fade may pass -1
      {0, 100, 3, 0, 300, 300.0},      // a total below 1 counts as 1
      {0, 100, 3, -5, 300, 300.0},
      {10, 0, 1, 3, 7, 10 - 10.0 / 3},  // (0 - 10) x 1 / 3 truncates to -3
      {-10, 0, 1, 3, -7, -10 + 10.0 / 3},
      {255, 0, 2, 7, 183, 255 - 510.0 / 7},
      // A product beyond 32 bits still divides correctly.
      {0, 2000000000, 2000000000, 2000000000, 2000000000, 2000000000.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(valueInEffect(c.target, c.start, c.remaining, c.total), c.whole)
        << c.target << " " << c.start << " " << c.remaining << " " << c.total;
    // The double overload follows the same formula without truncation, for example 255 - 510 / 7
    // instead of 183.
    EXPECT_DOUBLE_EQ(valueInEffect(double(c.target), double(c.start), c.remaining, c.total), c.exact);
  }
}

TEST(PictureRecord, CopiesShareGraphsAndDestroyingOneReleasesNothing) {
  const int32_t graph = kitMakeGraph(4, 4);
  const int32_t cell = kitDeriveGraph(0, 0, 2, 2, graph);
  // The graph count is taken after both handles exist, so any release by a copy or the original
  // would lower it.
  const int before = kitGetGraphCount();
  {
    Picture original;
    original.graphHandle = graph;
    original.cellHandles = {cell};
    original.sourceName = "a.png";
    original.filters = {{3, 1, 2, 3, 4}};
    {
      Picture copy(original);
      EXPECT_EQ(copy.graphHandle, graph);
      EXPECT_EQ(copy.cellHandles, original.cellHandles);
      EXPECT_EQ(copy.filters, original.filters);
      Picture assigned;
      assigned = original;
      EXPECT_EQ(assigned.sourceName, "a.png");
    }
    // Destroying the copy and the assigned record released nothing, because records share the
    // handles and do not own them.
    EXPECT_EQ(kitGetGraphCount(), before);
  }
  EXPECT_EQ(kitGetGraphCount(), before);
  // The handles are released by hand, since destroying the original did not release them.
  kitReleaseHandle(cell);
  kitReleaseHandle(graph);
}

// A move takes the texts' buffers along and allocates nothing, so the list
// can grow or insert beside large texts when memory is short: a move that
// copied them could fail where nothing may throw.
TEST(PictureRecord, AMoveTakesTheTextsAlongAndKeepsTheNumbers) {
  // Both move construction and move assignment are checked.
  const std::function<Picture(Picture&)> moves[] = {
      [](Picture& from) { return Picture(std::move(from)); },
      [](Picture& from) {
        Picture to;
        to = std::move(from);
        return to;
      },
  };
  for (const auto& move : moves) {
    Picture from;
    from.number = 42;
    from.graphHandle = 9;
    from.targetX = 12.5;
    from.sourceName = "b.png";
    from.cellHandles = {1, 2};
    from.delayQueue = {{5, 3}};
    // Strings of 65536 characters are far past any small-string buffer, so equal data pointers
    // below show the heap buffer was handed over.
    from.textRenderer.shownText.assign(1 << 16, 'a');
    from.textRenderer.workText.assign(1 << 16, 'b');
    from.textRenderer.laidOutText.assign(1 << 16, 'c');
    const char* const texts[] = {from.textRenderer.shownText.data(), from.textRenderer.workText.data(),
                                 from.textRenderer.laidOutText.data()};
    const Picture to = move(from);
    EXPECT_EQ(to.number, 42);
    EXPECT_EQ(to.sourceName, "b.png");
    EXPECT_EQ(to.cellHandles.size(), 2u);
    EXPECT_EQ(to.textRenderer.shownText, std::string(1 << 16, 'a'));
    EXPECT_EQ(to.textRenderer.shownText.data(), texts[0]);
    EXPECT_EQ(to.textRenderer.workText.data(), texts[1]);
    EXPECT_EQ(to.textRenderer.laidOutText.data(), texts[2]);
    // The moved-from record keeps its numbers and graph handle, but its strings and lists are left
    // empty.
    EXPECT_EQ(from.number, 42);
    EXPECT_EQ(from.graphHandle, 9);
    EXPECT_EQ(from.targetX, 12.5);
    EXPECT_TRUE(from.sourceName.empty());
    EXPECT_TRUE(from.cellHandles.empty());
    EXPECT_TRUE(from.delayQueue.empty());
  }
  // The list growing moves every record the same way.
  std::vector<Picture> list(1);
  list[0].textRenderer.shownText.assign(1 << 16, 'a');
  const char* const text = list[0].textRenderer.shownText.data();
  // Growing past capacity forces a reallocation. An unchanged data pointer shows std::vector moved
  // the records rather than copying them.
  list.resize(list.capacity() + 1);
  EXPECT_EQ(list[0].textRenderer.shownText.data(), text);
}

TEST(PictureRecord, AssigningARecordToItselfKeepsItsStringsAndLists) {
  Picture p;
  p.sourceName = "self.png";
  p.cellHandles = {4};
  Picture& alias = p;
  // Self copy-assignment and then self move-assignment must both leave the string and the list
  // intact.
  p = alias;
  p = std::move(alias);
  EXPECT_EQ(p.sourceName, "self.png");
  EXPECT_EQ(p.cellHandles.size(), 1u);
}

}  // namespace
