#include "core/globals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <type_traits>

namespace {

// The download worker converts texts with the game's code page while the main
// thread may read "Game.dat" again: the index is atomic and the table fixed.
TEST(Globals, GameCodePageIsSafeToReadFromTheDownloadWorker) {
  EXPECT_TRUE((std::is_same_v<std::remove_cvref_t<decltype(codePageIndex)>, std::atomic<int32_t>>));
  EXPECT_TRUE(std::is_const_v<std::remove_reference_t<decltype(localeNames)>>);
  const int32_t saved = codePageIndex;
  struct Case {
    int32_t index;
    const char* locale;
  } const cases[] = {{1, "jpn_jpn.932"}, {2, "KOR_KOR.949"}, {5, "ENU_USA.1252"}, {10, ""}, {-1, ""}};
  for (const Case& c : cases) {
    codePageIndex = c.index;
    EXPECT_EQ(gameLocaleName(), c.locale) << c.index;
  }
  codePageIndex = saved;
}

}  // namespace
