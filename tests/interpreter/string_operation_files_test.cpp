/*
 * Tests the string operation command's file operations: writing and reading text with line endings
 * and encodings, reading a file's leading number into a variable, Base64 of a file, folder
 * listings, existence and sound-length queries, refusing names that leave the game folder or name
 * the game's data, and reading from archives. Each helper builds a one-command script with
 * ScriptBuilder, puts the file name in the command's text, and runs it to its end with runScript.
 * Each helper sets string variable 2 to "untouched" first, so an unchanged result shows that the
 * command refused the name or wrote nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "builder/archive_writer.h"
#include "data/archive_reader.h"
#include "data/file_layer.h"
#include "platform/file_paths.h"
#include "platform/sound_fixtures.h"
#include "string_operation_fixture.h"
#include "temporary_game_folder.h"

namespace {

using namespace script;
using namespace strscript;

// Operation numbers for the options argument; kRead also answers the <<GET_FILE_EXIST>> and
// <<GET_SOUNDTIME>> queries that prefix a name.
constexpr int32_t kRead = 5, kWrite = 6, kList = 7, kBase64 = 14;

class StringFileTest : public StringOperationTest {
 protected:
  // Writes string variable 1 to the file `name`.
  void writeFile(const std::string& name, const std::string& content, int32_t encoding = 0) {
    // The content goes through string variable 1, the command's destination; the fourth argument
    // chooses the encoding, where 1 adds a byte-order mark.
    stringVariable(1) = content;
    runScript(ScriptBuilder().add(kString, {text(1), options(kLiteral, kWrite), 0, encoding}, {name}));
  }
  // The file `name` read into string variable 2 (or the numeric location).
  std::string readFile(const std::string& name, std::vector<int32_t> encoding = {}, int32_t destination = text(2)) {
    std::vector<int32_t> arguments = {destination, options(kLiteral, kRead), 0};
    // An empty `encoding` leaves out the fourth argument, so the read takes its default.
    arguments.insert(arguments.end(), encoding.begin(), encoding.end());
    stringVariable(2) = "untouched";
    runScript(ScriptBuilder().add(kString, arguments, {name}));
    return stringVariable(2);
  }
  std::string operation(int32_t op, const std::string& source) {
    stringVariable(2) = "untouched";
    runScript(ScriptBuilder().add(kString, {text(2), options(kLiteral, op), 0}, {source}));
    return stringVariable(2);
  }

  TemporaryGameFolder folder_;
};

TEST_F(StringFileTest, WrittenFilesEndLinesWithCrLfAndReadBack) {
  writeFile("notes/today.txt", "line1\nline2\r\nline3\n");
  // Both LF and CRLF are stored as CRLF, and reading turns each CRLF back into LF.
  EXPECT_EQ(TemporaryGameFolder::read(folder_.game() / "notes" / "today.txt"), "line1\r\nline2\r\nline3\r\n");
  EXPECT_EQ(readFile("notes/today.txt"), "line1\nline2\nline3\n");
  EXPECT_EQ(readFile("NOTES\\Today.TXT"), "line1\nline2\nline3\n");  // any case, either separator
  writeFile("bom.txt", "あ", 1);
  // Encoding 1 puts the UTF-8 byte-order mark first, and the read strips it again.
  EXPECT_EQ(TemporaryGameFolder::read(folder_.game() / "bom.txt"), "\xEF\xBB\xBF" "あ");
  EXPECT_EQ(readFile("bom.txt"), "あ");
  EXPECT_TRUE(reports().empty());
}

TEST_F(StringFileTest, CodePageAndUtf8Files) {
  const std::string shiftJis = "\x82\xA0\x82\xA2";  // あい in code page 932
  folder_.put(folder_.game() / "sjis.txt", shiftJis);
  folder_.put(folder_.game() / "utf8.txt", "あい");
  folder_.put(folder_.game() / "bom.txt", "\xEF\xBB\xBF" "あい");
  // Reading stops at the embedded zero byte, so only "ab" comes back; a missing file gives
  // "<NoFile>".
  folder_.put(folder_.game() / "zero.txt", std::string("ab\0cd", 5));
  EXPECT_EQ(readFile("sjis.txt"), "あい");        // not UTF-8: taken as the code page
  EXPECT_EQ(readFile("sjis.txt", {0}), "あい");
  EXPECT_EQ(readFile("utf8.txt"), "あい");
  EXPECT_EQ(readFile("utf8.txt", {1}), "あい");
  EXPECT_EQ(readFile("bom.txt", {2}), "あい");     // a mark says UTF-8 whatever is asked
  EXPECT_EQ(readFile("zero.txt"), "ab");
  EXPECT_EQ(readFile("missing.txt"), "<NoFile>");

  // A game whose texts are not UTF-8 writes and reads its code page.
  gameBasicData.fileIsUtf8 = 0;
  writeFile("old.txt", "あい");
  EXPECT_EQ(TemporaryGameFolder::read(folder_.game() / "old.txt"), shiftJis);
  EXPECT_EQ(readFile("old.txt"), "あい");
}

TEST_F(StringFileTest, LeadingNumberOfAFileIntoAVariable) {
  folder_.put(folder_.game() / "score.txt", "  1234 points\r\nmore");
  // Leading spaces are skipped and the digits up to the first non-digit are read: "  1234 points"
  // gives 1234 in variable 7.
  readFile("score.txt", {}, var(7));
  EXPECT_EQ(variable(7), 1234);
}

TEST_F(StringFileTest, Base64FolderListsAndFileQueries) {
  folder_.put(folder_.game() / "list" / "b.txt", "hi");
  folder_.put(folder_.game() / "list" / "a.txt", "");
  std::filesystem::create_directories(folder_.game() / "list" / "C");
  // The folder was created after the files, so the path cache is dropped for the lookups to see
  // it.
  kitForgetPathCache();
  EXPECT_EQ(operation(kBase64, "list/b.txt"), "aGk=");
  EXPECT_EQ(operation(kBase64, "list/none.txt"), "<NoFile>");
  // Folders are listed with the files, the names joined by newlines with none after the last;
  // listing a file gives "<<ERROR>>".
  EXPECT_EQ(operation(kList, "list"), "C\na.txt\nb.txt");
  EXPECT_EQ(operation(kList, "list/b.txt"), "<<ERROR>>");
  EXPECT_EQ(operation(kRead, "<<GET_FILE_EXIST>>list/a.txt"), "1");
  EXPECT_EQ(operation(kRead, "<<GET_FILE_EXIST>>list/z.txt"), "0");
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(operation(kList, "nothing"), "untouched");  // a folder that does not exist is reported
  EXPECT_EQ(reports().size(), 1u);
}

TEST_F(StringFileTest, SoundLengthOfAFile) {
  const std::vector<uint8_t> wav = soundfix::makeWav(std::vector<float>(4800, 0.25f), 1, 48000);
  folder_.put(folder_.game() / "Data" / "beep.wav", std::string(wav.begin(), wav.end()));
  // 4800 mono samples at 48,000 Hz last 100 ms; a missing file reads as -1.
  EXPECT_EQ(operation(kRead, "<<GET_SOUNDTIME>>Data/beep.wav"), "100");
  EXPECT_EQ(operation(kRead, "<<GET_SOUNDTIME>>Data/none.wav"), "-1");
}

// Names that leave the game folder, or name the game's own data files,
// neither create nor read anything outside it.
TEST_F(StringFileTest, PathsOutsideTheGameFolderAreRefused) {
  // With test play on, refused reads are reported too; the next test shows them silent without it.
  testPlay = 1;
  folder_.put(folder_.outside() / "secret.txt", "SECRET");
  // The link lies inside the game folder but points outside, so "link/secret.txt" must be refused
  // even though the name itself stays inside.
  std::filesystem::create_directory_symlink(folder_.outside(), folder_.game() / "link");
  std::filesystem::create_directories(folder_.game() / "Data" / "BasicData");
  kitForgetPathCache();
  const std::string outside = folder_.outside().string();
  const std::vector<std::string> names = {
      outside + "/secret.txt",
      "../outside/secret.txt",
      "..\\outside\\secret.txt",
      "sub/../../outside/secret.txt",
      "C:/secret.txt",
      "link/secret.txt",
      "link\\secret.txt",
      "./secret.txt",
      "%TEMP%/secret.txt",
      "//server/secret.txt",
  };
  for (const std::string& name : names) {
    reports().clear();
    EXPECT_EQ(readFile(name), "untouched") << name;
    EXPECT_EQ(operation(kBase64, name), "untouched") << name;
    EXPECT_EQ(operation(kList, name), "untouched") << name;
    EXPECT_EQ(operation(kRead, "<<GET_FILE_EXIST>>" + name), "0") << name;
    EXPECT_EQ(operation(kRead, "<<GET_SOUNDTIME>>" + name), "-1") << name;
    writeFile(name, "planted");
    // The existence and sound-time queries refuse without a report, so each name gives exactly
    // four.
    EXPECT_EQ(reports().size(), 4u) << name;  // read, Base64, list and write
  }
  // Writes to the game's data files are refused in any case and with either separator, and so is a
  // BasicData folder at the top level.
  for (const std::string& name : {std::string("Data/BasicData/Game.dat"), std::string("data\\basicdata\\CDataBase.project"),
                                  std::string("BasicData/x.dat")}) {
    reports().clear();
    writeFile(name, "planted");
    EXPECT_EQ(reports().size(), 1u) << name;
  }
  // The outside folder still holds only the untouched secret, and no data folder gained a file.
  EXPECT_EQ(TemporaryGameFolder::entriesBelow(folder_.outside()), 1u);
  EXPECT_EQ(TemporaryGameFolder::read(folder_.outside() / "secret.txt"), "SECRET");
  EXPECT_TRUE(std::filesystem::is_empty(folder_.game() / "Data" / "BasicData"));
  EXPECT_FALSE(std::filesystem::exists(folder_.game() / "BasicData"));
}

TEST_F(StringFileTest, RefusedReadsAreSilentOutsideTestPlayButWritesAreNot) {
  // With test play off, a refused read changes nothing and reports nothing.
  EXPECT_EQ(readFile("../outside/secret.txt"), "untouched");
  EXPECT_TRUE(reports().empty());
  writeFile("link/../x.txt", "planted");   // ".." in the name: a test-play warning only
  EXPECT_TRUE(reports().empty());
  writeFile("%x.txt", "planted");          // refused by the game-folder check: always told
  EXPECT_EQ(reports().size(), 1u);
  writeFile("", "planted");                // no name
  EXPECT_EQ(reports().size(), 2u);
}

// Files inside the game's archives are found and read like plain ones.
TEST_F(StringFileTest, FilesInsideArchivesExistAndRead) {
  const std::string text = "inside";
  // The archive Data.kova holds Texts/inside.txt, which scripts reach as Data/Texts/inside.txt.
  folder_.put(folder_.game() / "Data.kova",
              [&] {
                const std::vector<uint8_t> bytes =
                    packArchive({{"Texts/inside.txt", std::vector<uint8_t>(text.begin(), text.end())}},
                                ArchiveWriteOptions{});
                return std::string(bytes.begin(), bytes.end());
              }());
  // Any open archive layer is closed first, so the archive is read with the folder, extension and
  // empty key set next.
  closeArchiveLayer();
  setArchiveGameFolder(exeFolder);
  setArchiveExtension("kova");
  setArchiveKeyString(nullptr);
  setUseArchives(1);
  EXPECT_EQ(operation(kRead, "<<GET_FILE_EXIST>>Data/Texts/inside.txt"), "1");
  EXPECT_EQ(operation(kRead, "<<GET_FILE_EXIST>>Data/Texts/outside.txt"), "0");
  EXPECT_EQ(readFile("Data\\Texts\\inside.txt"), "inside");
  // Archives are turned off again and the settings cleared, so later tests see plain files only.
  setUseArchives(0);
  closeArchiveLayer();
  setArchiveExtension("");
  setArchiveGameFolder("");
}

}  // namespace
