// The picture list: its page arithmetic, the lines of one picture, and the
// keys that turn its pages.

#include "app/picture_list_screen.h"

#include <gtest/gtest.h>

#include "app/english_messages.h"

#include "app/picture_list_lines.h"
#include "core/globals.h"
#include "pictures/picture.h"
#include "platform/window.h"
#include "state/input_state.h"
#include "state/screen_state.h"

namespace {

using PictureListScreenTest = EnglishMessagesTest;

TEST_F(PictureListScreenTest, PagesHoldFourLinesPerPicture) {
  EXPECT_EQ(pictureListLineHeight(32, 1), 10);
  EXPECT_EQ(pictureListLineHeight(16, 1), 9);
  EXPECT_EQ(pictureListLineHeight(16, 2), 10);
  // 640 x 480 with 32-pixel tiles: (480 - 20 - 28) / 40.
  EXPECT_EQ(picturesPerPage(480, 10), 10);
  // (240 − 20 − 28) / (4 × 9) = 192 / 36 = 5.
  EXPECT_EQ(picturesPerPage(240, 9), 5);
  // A screen too low for one picture still shows one per page.
  EXPECT_EQ(picturesPerPage(60, 10), 1);
  EXPECT_EQ(picturesPerPage(0, 10), 1);
  // 10 pictures fill page 0 exactly, the 11th opens page 1, and an empty list still has page 0.
  EXPECT_EQ(lastPictureListPage(0, 10), 0);
  EXPECT_EQ(lastPictureListPage(10, 10), 0);
  EXPECT_EQ(lastPictureListPage(11, 10), 1);
}

TEST_F(PictureListScreenTest, TheFooterCountsTheListedPictures) {
  // The first number counts the pictures up to the end of the page, capped at the total: with 25
  // pictures, page 0 shows 10 and page 2 shows 25.
  EXPECT_EQ(pictureListFooter(0, 10, 0), "@@@@  0 / 0 @@@@");
  EXPECT_EQ(pictureListFooter(0, 10, 25), "@@@@  10 / 25 @@@@");
  EXPECT_EQ(pictureListFooter(2, 10, 25), "@@@@  25 / 25 @@@@");
}

TEST_F(PictureListScreenTest, LinesOfAPictureShownFromAFile) {
  Picture p;
  p.number = 12;
  // Going from startX 0 to targetX 100 with 5 of 10 frames left shows X:50, halfway; Y stays at
  // 50, and anchor 1 is named Center.
  p.targetX = 100;
  p.startX = 0;
  p.targetY = 50;
  p.startY = 50;
  p.remainingFrames = 5;
  p.totalFrames = 10;
  p.anchor = 1;
  p.imageWidth = 64;
  p.imageHeight = 48;
  p.sourceName = "Picture/face.png";
  p.targetOpacity = p.startOpacity = 200;
  p.targetZoomX = p.startZoomX = 150;
  p.targetZoomY = p.startZoomY = 100;
  // Any origin part of -1 is left out of its brackets: the show origin prints map, event and line,
  // while the move origin prints only Common20.
  p.showOriginMap = 3;
  p.showOriginEvent = 7;
  p.showOriginCommon = -1;
  p.showOriginLine = 14;
  p.moveOriginMap = -1;
  p.moveOriginEvent = -1;
  p.moveOriginCommon = 20;
  p.moveOriginLine = -1;
  const PictureListLines lines = pictureListLines(p);
  EXPECT_EQ(lines.first, "@ID: 12 / X:50 Y:50 [Center] Size=X:64 Y:48 / File:Picture/face.png");
  EXPECT_EQ(lines.second, "  Opacity:200 / Angle:0 / Zoom W150% H100% / Frames left:5(Delay:0)");
  EXPECT_EQ(lines.third,
            "  Ev that last [showed] it [ Map3 Ev7 / 14index ] /  Ev that last [moved] it [ Common20]");
}

TEST_F(PictureListScreenTest, LinesOfTextAndFreelyTransformedPictures) {
  Picture text;
  text.number = 3;
  text.isText = 1;
  text.anchor = 9;  // no anchor name
  // The shown text is cut: "Hello" followed by 200 '!' comes out as "Hello" followed by 145 '!',
  // 150 characters in all.
  text.textRenderer.shownText = "Hello" + std::string(200, '!');
  text.showOriginMap = text.showOriginEvent = text.showOriginCommon = text.showOriginLine = -1;
  text.moveOriginMap = text.moveOriginEvent = text.moveOriginCommon = text.moveOriginLine = -1;
  // Anchor 9 has no name, so its brackets are empty, and so are both origin brackets when every
  // part is -1.
  const PictureListLines lines = pictureListLines(text);
  EXPECT_EQ(lines.first, "@ID: 3 / X:0 Y:0 [] Size=X:0 Y:0 / String:Hello" + std::string(145, '!'));
  EXPECT_EQ(lines.third, "  Ev that last [showed] it [] /  Ev that last [moved] it []");

  Picture free;
  free.number = 4;
  free.isFree = 1;
  free.sourceName = "a.png";
  free.targetCornerX = {1, 2, 3, 4};
  free.targetCornerY = {5, 6, 7, 8};
  free.startCornerX = free.targetCornerX;
  free.startCornerY = free.targetCornerY;
  // A freely transformed picture lists its four corners as [x,y] pairs in place of position and
  // size.
  EXPECT_EQ(pictureListLines(free).first,
            "@ID: 4 / TopLeft[1,5] TopRight[2,6] BottomLeft[3,7] BottomRight[4,8] / Free Trans.:a.png");
}

TEST_F(PictureListScreenTest, KeysTurnThePagesAndLeave) {
  struct Case {
    const char* name;
    void (*set)(InputState&);
    int32_t count, page;
    PictureListAction action;
  } const cases[] = {
      {"nothing", [](InputState&) {}, 25, 0, PictureListAction::Stay},
      {"down", [](InputState& in) { in.direction4Pushed = 2; }, 25, 0, PictureListAction::NextPage},
      {"wheel towards", [](InputState& in) { in.wheel = -1; }, 25, 1, PictureListAction::NextPage},
      {"down on the last page stays", [](InputState& in) { in.direction4Pushed = 2; }, 25, 2,
       PictureListAction::Stay},
      {"decide turns", [](InputState& in) { in.decidePushed = 1; }, 25, 0, PictureListAction::NextPage},
      {"decide on the last page leaves", [](InputState& in) { in.decidePushed = 1; }, 25, 2,
       PictureListAction::LeaveFromStart},
      {"click without pictures leaves", [](InputState& in) { in.mouseLeftPushed = 1; }, 0, 0,
       PictureListAction::LeaveFromStart},
      {"up", [](InputState& in) { in.direction4Pushed = 8; }, 25, 1, PictureListAction::PreviousPage},
      {"wheel away", [](InputState& in) { in.wheel = 2; }, 25, 1, PictureListAction::PreviousPage},
      {"ctrl", [](InputState& in) { in.ctrlPushed = 1; }, 25, 1, PictureListAction::LeaveHere},
      {"cancel", [](InputState& in) { in.cancelHeld = 1; }, 25, 1, PictureListAction::LeaveHere},
      {"right button", [](InputState& in) { in.mouseRightHeld = 1; }, 25, 1, PictureListAction::LeaveHere},
  };
  // The arguments are the input, the hold counters, the picture count, the page and the pictures
  // per page. With 25 pictures at 10 a page, page 2 is the last, so down stays there while decide
  // leaves from the start.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputState in;
    c.set(in);
    PictureListHolds holds;
    EXPECT_EQ(decidePictureListAction(in, holds, c.count, c.page, 10), c.action);
  }
}

TEST_F(PictureListScreenTest, HoldingRepeatsAfterTwelvePolls) {
  InputState down;
  down.direction4 = 2;
  PictureListHolds holds;
  // A held direction, unlike a pushed one, does nothing for 12 polls and turns the page on the
  // 13th; holds carries the count from one call to the next.
  for (int poll = 1; poll <= 12; ++poll) EXPECT_EQ(decidePictureListAction(down, holds, 25, 0, 10), PictureListAction::Stay);
  EXPECT_EQ(decidePictureListAction(down, holds, 25, 0, 10), PictureListAction::NextPage);
  // On the last page holding down stays; holding decide leaves.
  EXPECT_EQ(decidePictureListAction(down, holds, 25, 2, 10), PictureListAction::Stay);
  InputState decide;
  decide.decideHeld = 1;
  // The counters are cleared between keys so that each hold starts from zero.
  holds = {};
  for (int poll = 1; poll <= 12; ++poll) decidePictureListAction(decide, holds, 25, 2, 10);
  EXPECT_EQ(decidePictureListAction(decide, holds, 25, 2, 10), PictureListAction::LeaveFromStart);
  InputState up;
  up.direction4 = 8;
  holds = {};
  for (int poll = 1; poll <= 12; ++poll) decidePictureListAction(up, holds, 25, 2, 10);
  EXPECT_EQ(decidePictureListAction(up, holds, 25, 2, 10), PictureListAction::PreviousPage);
}

TEST_F(PictureListScreenTest, OutsideTestPlayNeitherScreenOpens) {
  testPlay = 0;
  pictureListPage = 3;
  // Outside test play the call returns and leaves pictureListPage at 3.
  showPictureListScreen();
  EXPECT_EQ(pictureListPage, 3);
}

}  // namespace
