// Where pictures land: the placement as a pure function of a record and
// the screen and map values, checked against coordinates worked out by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "pictures/picture_placement.h"

namespace {

// A shown image of 10 x 10 at (0, 0), anchor 0, on a 640 x 480 screen.
Picture plainPicture() {
  // The rows rely on the type's defaults for everything not set here. Most rows expect right =
  // left + 10, so the default zoom leaves the 10-pixel cell unscaled, and position, angle and
  // anchor start at 0.
  Picture p;
  p.number = 1;
  p.hidden = 0;
  p.targetOpacity = p.startOpacity = 255;
  p.remainingFrames = -1;
  p.cellWidth = p.startCellWidth = 10;
  p.cellHeight = p.startCellHeight = 10;
  return p;
}

// Working values are built fresh from the record on each call and dropped afterwards, so effects
// that placePicture writes into them never reach the caller.
PicturePlacement place(const Picture& p, const PictureScreenView& screen = {}) {
  PictureWorkingValues working = workingValuesOf(p);
  return placePicture(p, working, screen);
}

// setUp edits the plain picture and a default screen. left, top and right are then compared with
// x1, y1 and x2, and wrapOffsetX is 0 unless a row names it.
struct PlacementCaseRow {
  std::string name;
  std::function<void(Picture&, PictureScreenView&)> setUp;
  int32_t left, top, right;
  int32_t wrapOffsetX = 0;
};
// Rows print by name (their padding bytes are not worth printing).
void PrintTo(const PlacementCaseRow& row, std::ostream* os) { *os << row.name; }

class PlacementTable : public ::testing::TestWithParam<PlacementCaseRow> {};

// Every row must stay in the unrotated case, so no row may give the picture an angle; the bottom
// edge is not compared.
TEST_P(PlacementTable, LandsWhereWorkedOut) {
  const PlacementCaseRow& row = GetParam();
  Picture p = plainPicture();
  PictureScreenView screen;
  row.setUp(p, screen);
  const PicturePlacement r = place(p, screen);
  EXPECT_EQ(r.placementCase, PlacementCase::unrotated);
  EXPECT_EQ(r.x1, row.left);
  EXPECT_EQ(r.y1, row.top);
  EXPECT_EQ(r.x2, row.right);
  EXPECT_EQ(r.wrapOffsetX, row.wrapOffsetX);
}

// The generator at the end names each instance after its row, so row names must be unique and
// valid as test names.
INSTANTIATE_TEST_SUITE_P(
    Picture, PlacementTable,
    ::testing::Values(
        // 10 - 16.5 = -6.5 rounds down through the bias, not toward zero.
        PlacementCaseRow{"CentreAnchorRoundsDown",
                         [](Picture& p, PictureScreenView&) {
                           // Anchor 1 centres the picture on its position: 33 wide gives 10 - 16.5
                           // = -6.5, kept as -7, and right -7 + 33 = 26; height 10 gives top 0 - 5
                           // = -5.
                           p.anchor = 1;
                           p.cellWidth = p.startCellWidth = 33;
                           p.targetX = p.startX = 10;
                         },
                         -7, -5, 26},
        PlacementCaseRow{"MoveWithFourOfTenLeft",
                         [](Picture& p, PictureScreenView&) {
                           // Six of ten frames are done, so x is 0 + 100 * 6 / 10 = 60 and the
                           // right edge is 70.
                           p.startX = 0;
                           p.targetX = 100;
                           p.remainingFrames = 4;
                           p.totalFrames = 10;
                         },
                         60, 0, 70},
        PlacementCaseRow{"RotationCentreAtZoom100",
                         [](Picture& p, PictureScreenView&) {
                           // A rotation centre moves the picture even with no angle: a centre x of
                           // 20 puts the left edge at 20.
                           p.rotationCentreActive = 1;
                           p.rotationCentreTargetX = p.rotationCentreStartX = 20;
                         },
                         20, 0, 30},
        PlacementCaseRow{"RotationCentreAtZoom200",
                         [](Picture& p, PictureScreenView&) {
                           p.rotationCentreActive = 1;
                           p.rotationCentreTargetX = p.rotationCentreStartX = 20;
                           // At zoom 200 the centre shift doubles from 20 to 40 and the width from
                           // 10 to 20, giving 40 and 60.
                           p.targetZoomX = p.startZoomX = 200;
                         },
                         40, 0, 60},
        PlacementCaseRow{"ShakeOddCountSwingsRight",
                         [](Picture& p, PictureScreenView&) {
                           // This row and the next differ only in the parity of shakeCount, which
                           // flips the 5-pixel swing from +5 to -5.
                           p.shakeAmplitudeX = 10;
                           p.shakeHalfPeriod = 4;
                           p.shakeCounter = 6;
                           p.shakeCount = 3;
                         },
                         5, 0, 15},
        PlacementCaseRow{"ShakeEvenCountSwingsLeft",
                         [](Picture& p, PictureScreenView&) {
                           p.shakeAmplitudeX = 10;
                           p.shakeHalfPeriod = 4;
                           p.shakeCounter = 6;
                           p.shakeCount = 2;
                         },
                         -5, 0, 5},
        // Point zoom 200 about (100, 100): 150 -> 200, and the far edge
        // 160 -> 220.
        PlacementCaseRow{"PointZoomAwayFromCentre",
                         [](Picture& p, PictureScreenView&) {
                           p.pointZoomTarget = 200;
                           p.pointZoomTargetX = p.pointZoomTargetY = 100;
                           p.targetX = p.startX = 150;
                           p.targetY = p.startY = 100;
                         },
                         200, 100, 220},
        PlacementCaseRow{"PointZoomTowardCentre",
                         [](Picture& p, PictureScreenView&) {
                           // Toward the point the distance doubles as well: 100 + (50 - 100) * 2 =
                           // 0, and the far edge 60 goes to 20. y sits on the point and stays 100.
                           p.pointZoomTarget = 200;
                           p.pointZoomTargetX = p.pointZoomTargetY = 100;
                           p.targetX = p.startX = 50;
                           p.targetY = p.startY = 100;
                         },
                         0, 100, 20},
        PlacementCaseRow{"LoopingMapWrapsLeftEdge",
                         [](Picture& p, PictureScreenView& s) {
                           // 20 tiles of 32 make the map 640 wide. The origin of 50 pixels puts x
                           // at -50, and the loop adds 640 to give 590, recorded as a wrap of 640.
                           p.followsMap = 1;
                           s.screenWidth = 640;
                           s.tileSize = 32;
                           s.map.mapWidth = 20;
                           s.map.mapHeight = 15;
                           s.map.loopsHorizontally = 1;
                           s.map.displayOriginX = 200;  // 50 pixels
                         },
                         590, 0, 600, 640},
        PlacementCaseRow{"MapWithoutLoopOnlyScrolls",
                         [](Picture& p, PictureScreenView& s) {
                           p.followsMap = 1;
                           // Without a horizontal loop the display origin only shifts the picture,
                           // 0 - (-1) = 1, and the old wrap of 77 is replaced by 0.
                           p.wrapOffsetX = 77;  // a picture that follows the map starts afresh
                           s.map.mapWidth = 20;
                           s.map.displayOriginX = -7;  // -1.75 pixels truncates to -1
                         },
                         1, 0, 11},
        PlacementCaseRow{"ZeroZoomHasNoWidth",
                         [](Picture& p, PictureScreenView&) {
                           p.targetZoomX = p.startZoomX = 0;
                           p.targetX = p.startX = 5;
                         },
                         5, 0, 5},
        PlacementCaseRow{"NegativeZoomReversesTheEdges",
                         [](Picture& p, PictureScreenView&) {
                           // Zoom -100 lays the width out leftward, so right is 20 - 10 = 10, and
                           // the edges stay in that reversed order.
                           p.targetZoomX = p.startZoomX = -100;
                           p.targetX = p.startX = 20;
                         },
                         20, 0, 10},
        PlacementCaseRow{"AnchorPastSixPlacesAsTopLeft",
                         [](Picture& p, PictureScreenView&) {
                           // Neither anchor 9 nor a negative start anchor moves the picture: its
                           // top-left lands at (12, 7), as with anchor 0.
                           p.anchor = 9;
                           p.startAnchor = -3;
                           p.targetX = p.startX = 12;
                           p.targetY = p.startY = 7;
                         },
                         12, 7, 22}),
    [](const ::testing::TestParamInfo<PlacementCaseRow>& info) { return info.param.name; });

TEST(PicturePlacement, TextTurnsAboutItsOwnCentre) {
  Picture p = plainPicture();
  p.isText = 1;
  p.cellWidth = p.startCellWidth = 100;
  p.cellHeight = p.startCellHeight = 20;
  p.targetX = p.startX = p.targetY = p.startY = 50;
  p.targetAngle = p.startAngle = 900;
  // The 100 x 20 text has its centre at (100, 60). A quarter turn takes the top-left offset (-50,
  // -10) to (10, -50), so the origin is (110, 10); a screen scale of 2 doubles both.
  const PicturePlacement r = place(p);
  EXPECT_EQ(r.placementCase, PlacementCase::text);
  EXPECT_NEAR(r.textX, 110, 1e-4);
  EXPECT_NEAR(r.textY, 10, 1e-4);

  PictureScreenView doubled;
  doubled.screenScale = 2;
  const PicturePlacement scaled = place(p, doubled);
  EXPECT_NEAR(scaled.textX, 220, 1e-4);
  EXPECT_NEAR(scaled.textY, 20, 1e-4);
}

TEST(PicturePlacement, TextLeavingABottomLoopLowersTheVerticalWrap) {
  Picture p = plainPicture();
  p.isText = 1;
  p.followsMap = 1;
  p.wrapOffsetX = 5;
  p.targetY = p.startY = 500;
  PictureScreenView screen;
  screen.tileSize = 32;
  screen.map.mapWidth = 20;
  screen.map.mapHeight = 15;
  screen.map.loopsVertically = 1;
  // 15 tiles of 32 make the map 480 high, so y 500 on a vertically looping map becomes 20 with a
  // wrap of -480. With no horizontal loop, the x wrap of 5 becomes 0.
  const PicturePlacement r = place(p, screen);
  EXPECT_NEAR(r.textY, 20, 1e-4);
  EXPECT_EQ(r.wrapOffsetY, -480);
  EXPECT_EQ(r.wrapOffsetX, 0);
}

TEST(PicturePlacement, FourCornersTurnAboutTheirCentroidThenZoom) {
  Picture p = plainPicture();
  p.isFree = 1;
  const double xs[4] = {0, 20, 0, 20}, ys[4] = {0, 0, 10, 10};
  // The corners go top-left, top-right, bottom-left, bottom-right around the centroid (10, 5); a
  // tolerance of 1 absorbs rounding after the turn.
  for (size_t i = 0; i < 4; ++i) {
    p.targetCornerX[i] = p.startCornerX[i] = xs[i];
    p.targetCornerY[i] = p.startCornerY[i] = ys[i];
  }
  p.targetAngle = p.startAngle = 900;
  const PicturePlacement turned = place(p);
  ASSERT_EQ(turned.placementCase, PlacementCase::fourCorner);
  // About (10, 5): the top-left corner goes to the top-right of a
  // standing box 10 wide and 20 high.
  const int32_t wantX[4] = {15, 15, 5, 5}, wantY[4] = {-5, 15, -5, 15};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(turned.cornerX[i], wantX[i], 1) << i;
    EXPECT_NEAR(turned.cornerY[i], wantY[i], 1) << i;
  }

  // Unturned, zoom 200 scales x about the centroid: 10 + (0 - 10) * 2 = -10 and 10 + 10 * 2 = 30.
  // Corner 2's y keeps the default zoom and stays 10.
  p.targetAngle = p.startAngle = 0;
  p.targetZoomX = p.startZoomX = 200;
  const PicturePlacement zoomed = place(p);
  EXPECT_EQ(zoomed.cornerX[0], -10);
  EXPECT_EQ(zoomed.cornerX[1], 30);
  EXPECT_EQ(zoomed.cornerY[2], 10);
  // x of corners 0, 2, 1, 3, then y of 0, 1, 2, 3.
  EXPECT_EQ(zoomed.drawnCorners[1], -10);
  EXPECT_EQ(zoomed.drawnCorners[2], 30);
  EXPECT_EQ(zoomed.drawnCorners[6], 10);
}

TEST(PicturePlacement, RotatedImagesPlaceTheirCentre) {
  Picture p = plainPicture();
  p.targetAngle = p.startAngle = 450;
  p.targetX = p.startX = 100;
  p.targetY = p.startY = 50;
  struct Row {
    uint16_t anchor;
    int32_t cx, cy;
  } rows[] = {{0, 105, 55}, {1, 100, 50}, {4, 95, 45}, {5, 105, 50}, {6, 105, 40}};
  // For a 10 x 10 image at (100, 50), x1 and y1 hold the centre: anchor 0 gives (105, 55), anchor
  // 1 the position itself.
  for (const Row& row : rows) {
    p.anchor = row.anchor;
    const PicturePlacement r = place(p);
    EXPECT_EQ(r.placementCase, PlacementCase::rotated);
    EXPECT_EQ(r.x1, row.cx) << row.anchor;
    EXPECT_EQ(r.y1, row.cy) << row.anchor;
    // The record keeps the unturned box.
    EXPECT_EQ(r.drawnRight - r.drawnLeft, 10) << row.anchor;
  }
  // A start and target of 3600 count as unturned. Once the start differs, the picture is rotated
  // even though remainingFrames is -1.
  p.targetAngle = p.startAngle = 3600;
  EXPECT_EQ(place(p).placementCase, PlacementCase::unrotated);
  p.startAngle = 0;
  EXPECT_EQ(place(p).placementCase, PlacementCase::rotated);
}

TEST(PicturePlacement, WindowsRoundTheirFarEdgeAndStayUpright) {
  Picture p = plainPicture();
  p.isWindow = 1;
  // Windows are sized by their divisions, so 41 at zoom 50 is 20.5 wide.
  p.divisionsX = 41;
  p.divisionsY = 24;
  p.targetZoomX = p.startZoomX = 50;  // 20.5 wide
  p.targetX = p.startX = 10;
  PicturePlacement r = place(p);
  EXPECT_EQ(r.placementCase, PlacementCase::window);
  EXPECT_EQ(r.x1, 10);
  EXPECT_EQ(r.x2, 31);  // 10 + 20.5 + 0.5
  EXPECT_EQ(r.y2, 24);

  // Zoom -100 spans from 10 back to 10 - 41 = -31. A plain window returns the edges in order,
  // while shapeKind 3 keeps them mirrored.
  p.targetZoomX = p.startZoomX = -100;
  r = place(p);
  EXPECT_EQ(r.x1, -31);
  EXPECT_EQ(r.x2, 10);  // a skin is put back in order
  p.shapeKind = 3;
  r = place(p);
  EXPECT_GT(r.x1, r.x2);  // a shape stays mirrored
}

TEST(PicturePlacement, PlacementEffectsChangeOnlyTheWorkingCopies) {
  Picture p = plainPicture();
  // The zoom scale of 300 and the angle offset of 3600 reach only the working values. The full
  // turn still places unrotated, 10 * 3 = 30 wide.
  p.zoomScaleActive = 1;
  p.zoomScaleTargetX = p.zoomScaleStartX = 300;
  p.zoomScaleTargetY = p.zoomScaleStartY = 100;
  p.offsetEffectActive = 1;
  p.angleOffsetTarget = p.angleOffsetStart = 3600;
  PictureWorkingValues working = workingValuesOf(p);
  const PicturePlacement r = placePicture(p, working, {});
  EXPECT_EQ(working.targetZoomX, 300);
  EXPECT_EQ(working.targetAngle, 3600);
  EXPECT_EQ(p.targetZoomX, 100);
  EXPECT_EQ(r.placementCase, PlacementCase::unrotated);
  EXPECT_EQ(r.x2, 30);
}

TEST(PicturePlacement, RecordingKeepsWhatTheQueriesRead) {
  Picture p = plainPicture();
  // The default view makes 20 tiles 640 pixels, as the expectation shows. The 100-pixel origin
  // gives x = 3 - 100 = -97, and the loop adds 640, so the record stores 543 and a wrap of 640.
  p.targetX = p.startX = 3;
  p.followsMap = 1;
  PictureScreenView screen;
  screen.map.mapWidth = 20;
  screen.map.loopsHorizontally = 1;
  screen.map.displayOriginX = 400;
  PictureWorkingValues working = workingValuesOf(p);
  recordPlacement(p, placePicture(p, working, screen));
  EXPECT_EQ(p.drawnLeft, 3 - 100 + 640);
  EXPECT_EQ(p.drawnRight, p.drawnLeft + 10);
  EXPECT_EQ(p.wrapOffsetX, 640);
}

}  // namespace
