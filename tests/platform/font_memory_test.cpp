#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/font_faces.h"
#include "platform/font_glyphs.h"
#include "platform/font_name_bytes.h"
#include "platform/fonts.h"

namespace {

// An installed font's bytes with its family names rewritten in place (same
// lengths, so the tables stay valid), so no installed font answers to them.
std::vector<uint8_t> renamedGothic(const std::string& latin, std::u16string_view japanese) {
  auto source = kitFindFontFace("IPAGothic");
  if (!source) return {};
  std::ifstream in(source->path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  replaceSameLength(data, "IPAGothic", latin);
  replaceSameLength(data, utf16be(u"IPAGothic"), utf16be(std::u16string(latin.begin(), latin.end())));
  replaceSameLength(data, utf16be(u"IPAゴシック"), utf16be(japanese));
  return {data.begin(), data.end()};
}

class FontMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = renamedGothic("KovGothic", u"KOVゴシック");
    if (bytes_.empty()) GTEST_SKIP() << "no IPA Gothic installed";
  }
  void TearDown() override {
    kitDeleteAllFonts();
    kitClearPrivateFontFiles();
  }
  std::vector<uint8_t> bytes_;
};

TEST_F(FontMemoryTest, FoundByFamilyNameUntilRemovedAndItsFontsOutliveIt) {
  const std::string name = "/game/Data/GameFont.ttf";
  EXPECT_EQ(kitIsFontAvailable("KovGothic"), 0);
  ASSERT_EQ(kitAddPrivateFontMemory(name, bytes_), 0);
  for (const char* face : {"KovGothic", "ＫｏｖＧｏｔｈｉｃ", "KOVゴシック"}) EXPECT_EQ(kitIsFontAvailable(face), 1) << face;

  const int32_t font = kitCreateFont("KOVゴシック", 24, 5, 2);
  ASSERT_GT(font, 0);
  EXPECT_EQ(kitRemovePrivateFontMemory(name), 0);
  EXPECT_EQ(kitIsFontAvailable("KovGothic"), 0);
  EXPECT_EQ(kitRemovePrivateFontMemory(name), -1);

  // The face stays readable for the font made while it was registered,
  // also once another memory font took the place of the first.
  ASSERT_EQ(kitAddPrivateFontMemory("Other.ttf", renamedGothic("KovOthers", u"KOVオシック")), 0);
  EXPECT_EQ(kitIsFontAvailable("KovOthers"), 1);
  EXPECT_EQ(kitIsFontAvailable("KovGothic"), 0);
  const KitGlyph& a = kitFontOf(font)->glyph(U'あ');
  EXPECT_GT(a.width, 0);
  EXPECT_GT(a.advance, 0);
}

TEST_F(FontMemoryTest, RegistrationsCountAndShareOneSetOfNamesWithFiles) {
  ASSERT_EQ(kitAddPrivateFontMemory("GameFont.ttf", bytes_), 0);
  // Registering the name again does not read the bytes.
  ASSERT_EQ(kitAddPrivateFontMemory("GameFont.ttf", {}), 0);
  EXPECT_EQ(kitRemovePrivateFontMemory("GameFont.ttf"), 0);
  EXPECT_EQ(kitIsFontAvailable("KovGothic"), 1);
  // Shutdown removes every game font by its path.
  EXPECT_EQ(kitRemovePrivateFontFile("GameFont.ttf"), 0);
  EXPECT_EQ(kitIsFontAvailable("KovGothic"), 0);

  ASSERT_EQ(kitAddPrivateFontMemory("A.ttf", bytes_), 0);
  ASSERT_EQ(kitAddPrivateFontMemory("B.ttf", renamedGothic("KovOthers", u"KOVオシック")), 0);
  kitClearPrivateFontFiles();
  EXPECT_EQ(kitIsFontAvailable("KovGothic"), 0);
  EXPECT_EQ(kitIsFontAvailable("KovOthers"), 0);
  EXPECT_EQ(kitRemovePrivateFontMemory("A.ttf"), -1);
}

TEST(FontMemory, BytesThatAreNoFontAreRefused) {
  const std::string text = "not a font";
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>(text.begin(), text.end())}) {
    EXPECT_EQ(kitAddPrivateFontMemory("Broken.ttf", bytes), -1);
    EXPECT_EQ(kitRemovePrivateFontMemory("Broken.ttf"), -1);
  }
}

}  // namespace
