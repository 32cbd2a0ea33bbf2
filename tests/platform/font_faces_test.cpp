#include "platform/font_faces.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "platform/font_name_bytes.h"
#include "platform/fonts.h"
#include "platform/sanitizer.h"

#if KIT_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#define KOVA_FONT_TEST_LEAK_CHECK 1
#endif

namespace fs = std::filesystem;

namespace {

// A game folder holding a copy of an installed font whose names were
// rewritten in place (same lengths, so the tables stay valid), so no
// installed font answers to them.
class PrivateFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto source = kitFindFontFace("IPAGothic");
    if (!source) GTEST_SKIP() << "no IPA Gothic installed";
    std::ifstream in(source->path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    replaceSameLength(data, "IPAGothic", "KovGothic");
    replaceSameLength(data, utf16be(u"IPAGothic"), utf16be(u"KovGothic"));
    replaceSameLength(data, utf16be(u"IPAゴシック"), utf16be(u"KOVゴシック"));
    folder_ = fs::temp_directory_path() / ("kova_font_test_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    path_ = (folder_ / "GameFont.ttf").string();
    std::ofstream(path_, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
  }
  void TearDown() override {
    kitClearPrivateFontFiles();
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  fs::path folder_;
  std::string path_;
};

TEST_F(PrivateFontTest, FoundByEveryFamilyNameUntilRemoved) {
  for (const char* name : {"KovGothic", "kovgothic", "ＫｏｖＧｏｔｈｉｃ", "KOVゴシック", "kovゴシック"}) {
    EXPECT_EQ(kitIsFontAvailable(name), 0) << name;
  }
  ASSERT_EQ(kitAddPrivateFontFile(path_), 0);
  for (const char* name : {"KovGothic", "kovgothic", "ＫｏｖＧｏｔｈｉｃ", "KOVゴシック", "kovゴシック"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(kitIsFontAvailable(name), 1);
    auto face = kitFindFontFace(name);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->path, path_);
  }
  int32_t font = kitCreateFont("KOVゴシック", 20, 5, 0);
  EXPECT_GT(font, 0);
  EXPECT_EQ(kitRemovePrivateFontFile(path_), 0);
  EXPECT_EQ(kitIsFontAvailable("KovGothic"), 0);
  EXPECT_EQ(kitRemovePrivateFontFile(path_), -1);
  // A font made while the file was registered keeps working.
  EXPECT_EQ(kitIsFontValid(font), 1);
  kitDeleteAllFonts();
}

TEST_F(PrivateFontTest, RegisteringTwiceNeedsTwoRemovals) {
  ASSERT_EQ(kitAddPrivateFontFile(path_), 0);
  ASSERT_EQ(kitAddPrivateFontFile(path_), 0);
  EXPECT_EQ(kitRemovePrivateFontFile(path_), 0);
  EXPECT_EQ(kitIsFontAvailable("KovGothic"), 1);
  EXPECT_EQ(kitRemovePrivateFontFile(path_), 0);
  EXPECT_EQ(kitIsFontAvailable("KovGothic"), 0);
}

TEST(FontFaces, FileThatIsNoFontIsRefused) {
  const fs::path path = fs::temp_directory_path() / ("kova_not_a_font_" + std::to_string(::getpid()) + ".ttf");
  std::ofstream(path) << "not a font";
  EXPECT_EQ(kitAddPrivateFontFile(path.string()), -1);
  EXPECT_EQ(kitAddPrivateFontFile((path.string() + ".missing")), -1);
  fs::remove(path);
}

TEST(FontFaces, InstalledLocalizedNamesAndWindowsFacesAreAvailable) {
  if (!kitFindFontFace("IPAGothic")) GTEST_SKIP() << "no IPA Gothic installed";
  for (const char* name : {"IPAGothic", "ipagothic", "IPAゴシック", "ＭＳ ゴシック", "MS Gothic", "MS UI Gothic",
                           "Meiryo", "メイリオ", "ＭＳ Ｐゴシック"}) {
    EXPECT_EQ(kitIsFontAvailable(name), 1) << name;
  }
  for (const char* name : {"", "No Such Face 123", "Meiryo Extra"}) EXPECT_EQ(kitIsFontAvailable(name), 0) << name;
}

TEST(FontFaces, UnknownFacesFallBackToAJapaneseGothic) {
  auto fallback = kitFallbackFontFace();
  ASSERT_TRUE(fallback);
  auto resolved = kitResolveFontFace("No Such Face 123");
  ASSERT_TRUE(resolved);
  EXPECT_EQ(*resolved, *fallback);
  if (auto ipa = kitFindFontFace("IPAGothic")) {
    EXPECT_EQ(*fallback, *ipa);
  }
}

TEST(FontFaces, AScanStartedAsideFindsWhatALookupWouldHaveRead) {
#ifdef KOVA_FONT_TEST_LEAK_CHECK
  // The system fontconfig loses a few bytes each time it reloads its
  // configuration, as at its first load (see the test environment).
  __lsan::ScopedDisabler notTheReloads;
#endif
  kitRescanInstalledFonts();
  const auto fallback = kitFallbackFontFace();
  ASSERT_TRUE(fallback);
  const auto gothic = kitFindFontFace("IPAGothic");

  kitRescanInstalledFonts();
  kitStartInstalledFontScan();
  kitStartInstalledFontScan();  // one scan at a time
  EXPECT_EQ(kitFindFontFace("IPAGothic"), gothic);
  EXPECT_EQ(kitFallbackFontFace(), fallback);
  // Started after the fonts were read, it has nothing to do.
  kitStartInstalledFontScan();
  EXPECT_EQ(kitFallbackFontFace(), fallback);
  // A rescan asked for while a scan runs waits for it, then reads again.
  kitRescanInstalledFonts();
  kitStartInstalledFontScan();
  kitRescanInstalledFonts();
  EXPECT_EQ(kitFallbackFontFace(), fallback);
}

TEST(FontFaces, NamesCompareIgnoringCaseAndFullWidth) {
  EXPECT_EQ(kitNormalizeFontName("ＭＳ　Ｐゴシック"), "ms pゴシック");
  EXPECT_EQ(kitNormalizeFontName("  Arial "), "arial");
  EXPECT_EQ(kitNormalizeFontName("MS\xFFGothic"), "msgothic");  // a stray byte is dropped
}

}  // namespace
