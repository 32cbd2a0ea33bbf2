/*
 * Tests that each child in an EventInterpreter call chain points back to the interpreter that owns
 * it. Copying, moving, assigning, and growing the children vector must all leave every child
 * linked to its new owner. `threeLevels` builds a top, a middle child, and a grandchild with
 * addChild, and `expectLinked` walks the whole tree recursively. A last test checks that
 * resetInterpreter clears the map, event, common index, and line fields.
 */
#include <gtest/gtest.h>

#include <utility>

#include "interpreter/event_interpreter.h"

namespace {

// Every child of the chain below `interpreter` must name its own parent.
void expectLinked(const EventInterpreter& interpreter) {
  for (const EventInterpreter& child : interpreter.children) {
    EXPECT_EQ(child.parent, &interpreter);
    expectLinked(child);
  }
}

// The chain is returned by value, so even `original` below is a moved or copied chain that must
// already be relinked.
EventInterpreter threeLevels() {
  EventInterpreter top;
  top.mapEventId = 3;
  EventInterpreter& middle = top.addChild({});
  middle.commonEventIndex = 12;
  middle.addChild({}).commonEventIndex = 40;
  return top;
}

TEST(EventInterpreterChain, CopiesAndMovesKeepTheirOwnLinks) {
  EventInterpreter original = threeLevels();
  expectLinked(original);

  EventInterpreter copy(original);
  expectLinked(copy);
  // The copy's child must point at the copy, not at the interpreter it was copied from.
  EXPECT_NE(copy.children.front().parent, &original);
  expectLinked(original);

  EventInterpreter assigned;
  assigned = original;
  expectLinked(assigned);

  EventInterpreter moved(std::move(copy));
  expectLinked(moved);
  EXPECT_EQ(moved.children.front().children.front().commonEventIndex, 40);

  EventInterpreter moveAssigned;
  moveAssigned = std::move(moved);
  expectLinked(moveAssigned);
}

TEST(EventInterpreterChain, ChildrenStayLinkedWhenTheListGrows) {
  EventInterpreter top;
  // Twenty children, each with one grandchild, are added while the vector grows, so children move
  // as it reallocates.
  for (int i = 0; i < 20; ++i) top.addChild({}).addChild({});
  expectLinked(top);
}

TEST(EventInterpreterChain, ResetClearsTheLocation) {
  EventInterpreter interpreter = threeLevels();
  interpreter.mapId = 7;
  interpreter.line = 9;
  // The children built by threeLevels are left in place; only the location fields are checked.
  resetInterpreter(interpreter);
  EXPECT_EQ(interpreter.mapId, 0);
  EXPECT_EQ(interpreter.mapEventId, -1);
  EXPECT_EQ(interpreter.commonEventIndex, -1);
  EXPECT_EQ(interpreter.line, 0);
}

}  // namespace
