// Icons from the list file and from a search of the folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "data/file_rewrite.h"
#include "media/game_folder_support.h"
#include "media/text_test_support.h"

namespace {

class IconTableTest : public TextTest {
 protected:
  void TearDown() override {
    for (const IconSlot& slot : iconTable.icons)
      if (slot.handle > 0) kitReleaseHandle(slot.handle);
    TextTest::TearDown();
  }
  // Each icon file is as wide as its own number in the test, so the table
  // shows which file gave an icon.
  void icon(const std::string& name, int width) const { folder_.png("BasicData/" + name, width, 2); }
  static int width(int number) {
    return static_cast<size_t>(number) < iconTable.icons.size() ? iconTable.icons[static_cast<size_t>(number)].width : 0;
  }
  static int32_t handle(int number) {
    return static_cast<size_t>(number) < iconTable.icons.size() ? iconTable.icons[static_cast<size_t>(number)].handle : 0;
  }
  GameFolder folder_;
};

TEST_F(IconTableTest, TheListFileNamesTheIconsByTheBytesAfterThePrefix) {
  icon("icon5.png", 5);
  icon("icon0012.png", 12);
  icon("icon12345.png", 34);
  icon("iconXY.png", 3);
  icon("icon9.png", 9);  // in the folder but not listed
  folder_.file("BasicData/EncodedIconList.xxxxx",
               "icon5.png\r\nicon0012.png\nicon12345.png\n\nab\nicon\nmissing.png\niconXY.png");
  loadIcons();
  EXPECT_EQ(width(5), 5);
  EXPECT_EQ(width(12), 12);
  EXPECT_EQ(width(1234), 34);
  EXPECT_EQ(width(0), 3);  // no digits after the prefix: icon 0
  EXPECT_EQ(width(9), 0);
  ASSERT_EQ(iconTable.icons.size(), 1235u);
  EXPECT_EQ(iconTable.icons[5].height, 2);
  EXPECT_EQ(iconTable.icons[9].height, 0);
  EXPECT_EQ(iconTable.icons[9].handle, 0);
  EXPECT_TRUE(textReports().empty());  // listed files that are missing are skipped quietly
}

TEST_F(IconTableTest, TheFolderSearchTakesEachNumberOnceInNameOrder) {
  icon("icon7.png", 7);
  icon("icon07.png", 70);
  icon("icon123.png", 123);
  icon("icon0012.png", 12);
  icon("icon1000.png", 100);
  icon("ICON8.PNG", 8);
  icon("icon_9.png", 9);
  loadIcons();
  EXPECT_EQ(width(7), 7);  // icon07.png sorts first, icon7.png replaces it
  EXPECT_EQ(width(123), 123);
  EXPECT_EQ(width(12), 0);  // four digits below 1000 match neither pattern
  EXPECT_EQ(width(1000), 100);
  EXPECT_EQ(width(8), 8);
  EXPECT_EQ(width(0), 9);  // "_9." reads as no number
  EXPECT_EQ(iconTable.icons.size(), 1001u);
}

// A load may take the names from the search before while the folder and the
// list file stay as they were; any change to either is seen by the next.
TEST_F(IconTableTest, EachLoadSeesTheFolderAndTheListFileAsTheyAreNow) {
  icon("icon1.png", 1);
  icon("icon2.png", 2);
  letFilesSettle();
  loadIcons();
  EXPECT_EQ(width(1), 1);
  loadIcons();
  EXPECT_EQ(width(2), 2);
  icon("icon3.png", 3);
  loadIcons();
  EXPECT_EQ(width(3), 3);
  letFilesSettle();
  loadIcons();
  std::filesystem::remove(dataPath + "BasicData/icon1.png");
  loadIcons();
  EXPECT_EQ(width(1), 0);
  EXPECT_EQ(width(3), 3);

  folder_.file("BasicData/EncodedIconList.xxxxx", "icon2.png\n");
  loadIcons();
  EXPECT_EQ(width(3), 0);
  letFilesSettle();
  loadIcons();
  EXPECT_EQ(width(2), 2);
  const std::string list = "icon3.png\n";
  ASSERT_NO_FATAL_FAILURE(rewriteKeepingTime(dataPath + "BasicData/EncodedIconList.xxxxx",
                                             std::vector<uint8_t>(list.begin(), list.end()),
                                             RewriteBy::anotherProgram));
  loadIcons();
  EXPECT_EQ(width(2), 0);
  EXPECT_EQ(width(3), 3);
}

TEST_F(IconTableTest, ALaterFileOfTheSameNumberReleasesTheEarlier) {
  icon("icon7.png", 7);
  icon("icon07.png", 70);
  folder_.file("BasicData/EncodedIconList.xxxxx", "icon07.png\nicon7.png\n");
  loadIcons();
  EXPECT_EQ(width(7), 7);
  const int before = kitCountHandles(KitHandleType::Graph);
  loadIcons();
  EXPECT_EQ(kitCountHandles(KitHandleType::Graph), before);
}

TEST_F(IconTableTest, ALoadReleasesThePreviousIconsAndFlushesTheFonts) {
  icon("icon1.png", 1);
  loadIcons();
  const int32_t first = handle(1);
  ASSERT_GT(first, 0);
  getFontHandle(0, 20, 5, 0, -1);
  loadIcons();
  int w = 0, h = 0;
  EXPECT_EQ(kitGetGraphSize(first, &w, &h), -1);
  EXPECT_GT(handle(1), 0);
  EXPECT_EQ(fontCache.creationCount, 0);

  // Nothing to load: an empty table.
  folder_.remove("BasicData/icon1.png");
  loadIcons();
  EXPECT_TRUE(iconTable.icons.empty());
}

TEST_F(IconTableTest, IconsFromTheFolderAreDrawnInTexts) {
  icon("icon3.png", 16);
  loadIcons();
  drawn(block(kBlockIcon, 3) + "A");
  ASSERT_FALSE(recorder().draws.empty());
  EXPECT_EQ(recorder().draws[0].handle, handle(3));
  EXPECT_EQ(recorder().firstText("A")->x, 16);
}

}  // namespace
