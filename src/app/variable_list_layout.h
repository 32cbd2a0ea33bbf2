#pragma once
// The variable list of test play laid out as pages of 320-pixel columns:
// the normal variables of every set, the string variables, the system
// variables and the system strings, each line named from the System
// Database. Kept apart from the drawing so the layout can be checked.

#include <cstdint>
#include <string>
#include <vector>

struct VariableListSection {
  std::string header;
  std::vector<std::string> entries;
};

struct VariableListContent {
  std::vector<VariableListSection> sections;
  // The name counts of every listed type, a missing or empty type counting
  // -1: the scroll bar's whole.
  int32_t total = 0;
};

// The sections as the variable store and the System Database stand.
VariableListContent collectVariableList();

struct VariableListText {
  int32_t x = 0;  // column x before the horizontal offset
  int32_t y = 0;
  bool header = false;
  std::string text;
};

struct VariableListPage {
  std::vector<VariableListText> texts;
  int32_t shownBefore = 0;  // entries on earlier pages
  int32_t shown = 0;        // entries up to the end of this page
};

struct VariableListLayout {
  std::vector<VariableListPage> pages;
  int32_t pageWidth = 320;
  int32_t lastColumnX = 0;  // x of the column the last entry went to
};

VariableListLayout layoutVariableList(const VariableListContent& content, int32_t screenWidth, int32_t screenHeight,
                                      int32_t screenScale);
