// A game font packed into "Data.kova" is usable once the game started, and
// gone after its end.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/shutdown.h"
#include "app/startup.h"
#include "builder/archive_writer.h"
#include "core/globals.h"
#include "data/archive_reader.h"
#include "data/file_layer.h"
#include "data/game_data_location.h"
#include "platform/font_faces.h"
#include "platform/font_name_bytes.h"
#include "platform/fonts.h"
#include "platform/graph.h"
#include "started_player_fixture.h"
#include "world/map_scene.h"

namespace {

// Adds the archive and font state these tests set up on top of the started player, and undoes it
// once the player has ended.
class StartupArchiveFontsTest : public StartedPlayerTest {
 protected:
  // The player ends first, so it releases its fonts and archives while the archive layer is still
  // open. Then archives are switched off and the file reader and private font list are cleared, so
  // later tests read plain files and see no game font.
  void TearDown() override {
    shutDownGame();
    closeArchiveLayer();
    setUseArchives(0);
    setArchiveGameFolder("");
    setArchiveExtension("");
    setArchiveKeyString(nullptr);
    kitSetFileReader({});
    kitClearPrivateFontFiles();
    StartedPlayerTest::TearDown();
  }

  // The installed IPA Gothic under names no installed font has, as a file
  // of the data folder.
  void writeGameFont(const std::string& relativePath) {
    auto source = kitFindFontFace("IPAGothic");
    if (!source) GTEST_SKIP() << "no IPA Gothic installed";
    std::ifstream in(source->path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each replacement keeps the byte length, so offsets inside the font stay valid. The family
    // name is replaced as plain bytes, as UTF-16BE (the form font name tables use) and in its
    // Japanese form, each time with a name no installed font has.
    replaceSameLength(data, "IPAGothic", "KovPacked");
    replaceSameLength(data, utf16be(u"IPAGothic"), utf16be(u"KovPacked"));
    replaceSameLength(data, utf16be(u"IPAゴシック"), utf16be(u"KOVパックド"));
    std::ofstream(folder_ + relativePath, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
  }

  // Stored: compressing a whole font only slows the test.
  void packDataFolder() {
    ArchiveWriteOptions options;
    options.keyString = variantKeyString(10);
    std::vector<uint8_t> archive;
    ASSERT_TRUE(packFolder(folder_ + "Data", options, ArchiveEncoding::Stored, archive));
    ASSERT_TRUE(writeBytesToFile(folder_ + "Data.kova", archive));
    // With the folder gone, the font can only be found through the archive.
    std::filesystem::remove_all(folder_ + "Data");
  }

};

TEST_F(StartupArchiveFontsTest, FontPackedInDataKovaIsAvailableUntilShutdown) {
  writeGame();
  writeGameFont("Data/GameFont.ttf");
  packDataFolder();
  ASSERT_FALSE(std::filesystem::exists(folder_ + "Data"));
  ASSERT_EQ(kitIsFontAvailable("KovPacked"), 0);

  startGame();
  // The private font is listed by its path relative to the game folder, even though its bytes came
  // from the archive.
  EXPECT_EQ(privateFonts, std::vector<std::string>{"Data/GameFont.ttf"});
  for (const char* face : {"KovPacked", "KOVパックド"}) EXPECT_EQ(kitIsFontAvailable(face), 1) << face;
  // The face is asked for by its Japanese family name, which only the packed file carries.
  const int32_t font = kitCreateFont("KOVパックド", 20, -1, -1);
  EXPECT_GT(font, 0);

  shutDownGame();
  EXPECT_EQ(kitIsFontAvailable("KovPacked"), 0);
}

// Without an archive, the face found is the real file in the data folder, and the private list
// holds it once.
TEST_F(StartupArchiveFontsTest, PlainFontFilesRegisterOnceByPath) {
  writeGame();
  writeGameFont("Data/GameFont.ttf");
  startGame();
  EXPECT_EQ(privateFonts, std::vector<std::string>{"Data/GameFont.ttf"});
  auto face = kitFindFontFace("KovPacked");
  ASSERT_TRUE(face);
  EXPECT_EQ(face->path, folder_ + "Data/GameFont.ttf");
}

}  // namespace
