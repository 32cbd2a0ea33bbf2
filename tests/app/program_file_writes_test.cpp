// A shipped game keeps the player in its own folder: no script write may
// replace the running program, under its own name, another letter case, a
// hard link or a link inside the game folder.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/game_ini_settings.h"
#include "core/globals.h"
#include "core/path_helpers.h"
#include "i18n/translate.h"
#include "interpreter/database_command_fixture.h"
#include "interpreter/string_operation_fixture.h"
#include "net/download_poll.h"
#include "net/download_settings.h"
#include "net/download_start.h"
#include "net/download_state.h"
#include "platform/file_paths.h"
#include "state/save_file_names.h"

namespace {

namespace fs = std::filesystem;
using namespace script;

// Sub-code of the extended command that copies a file; its string argument is "source>>target",
// both names taken inside the game folder.
constexpr int32_t kCopyFileSubCode = 18;
// String-operation kind passed with the literal flag: the text of the string variable goes to the
// file named by the command's string.
constexpr int32_t kStringWrite = 6;
// Mode given as the fourth option of the database text-file command; with it the command writes to
// the named file.
constexpr int32_t kWriteCsv = 1;

// True only when both paths can be stat'ed and share device and inode, so a hard link to the
// program counts as the program and a replaced or missing file does not; stat follows the symlink,
// so "Alias" is checked through it.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// The game folder lies beside the test program, so that hard links to the
// program can be made in it whatever the machine's temporary folder is.
class ProgramFileWritesTest : public DatabaseCommandTest {
 public:
  using DatabaseCommandTest::runScript;
  using DatabaseCommandTest::stringVariable;

 protected:
  // The folder lies beside the program, named with the process id so parallel runs do not clash.
  // Any leftover from an earlier run is removed first, and the player's folder globals are saved
  // here and restored in TearDown.
  void SetUp() override {
    DatabaseCommandTest::SetUp();
    program_ = fs::read_symlink("/proc/self/exe");
    root_ = program_.parent_path() / ("kova_program_writes_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    // Source for every copy and for the allowed write at the end of the test.
    std::ofstream(root_ / "a.txt") << "planted";
    savedExeFolder_ = exeFolder;
    savedDataPath_ = dataPath;
    exeFolder = root_.string() + "/";
    dataPath = exeFolder + "Data/";
    // Cached path lookups must be dropped after the folders change, or they could still resolve to
    // the old game folder.
    kitForgetPathCache();
    savedDownloadSettings_ = downloadSettings;
    savedProxy_ = gameIniSettings.proxy;
    // The download tried below goes out with no proxy, and the no-op waits below keep it from
    // pausing the test.
    gameIniSettings.proxy = "NO";
    downloadSettings.mainThreadWait = [](int32_t) {};
    downloadSettings.workerWait = [](int32_t) {};
  }
  // The download is aborted before the settings it uses are put back; removal takes an error code
  // so a leftover file cannot throw out of the teardown.
  void TearDown() override {
    abortDownload();
    downloadSettings = savedDownloadSettings_;
    gameIniSettings.proxy = savedProxy_;
    exeFolder = savedExeFolder_;
    dataPath = savedDataPath_;
    kitForgetPathCache();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    DatabaseCommandTest::TearDown();
  }

  // The program under its name, in a folder and through a link; whatever a
  // failed refusal replaced is made again.
  void linkTheProgram() {
    // Each case starts from fresh links, so a write that did replace a link in one case cannot
    // hide a failure in the next; fs::remove simply returns false on a missing name.
    for (const fs::path& name : {root_ / "Player", root_ / "bin" / "Player", root_ / "Alias"}) fs::remove(name);
    std::error_code linkError;
    // Only the first link reports its error message, which shows why hard links could not be made
    // here; the later calls throw on failure.
    fs::create_hard_link(program_, root_ / "Player", linkError);
    ASSERT_FALSE(linkError) << linkError.message();
    fs::create_hard_link(program_, root_ / "bin" / "Player");
    fs::create_symlink(root_ / "Player", root_ / "Alias");
    kitForgetPathCache();
  }

  fs::path program_;
  fs::path root_;
  std::string savedExeFolder_;
  std::string savedDataPath_;
  DownloadSettings savedDownloadSettings_;
  std::string savedProxy_;
};

TEST_F(ProgramFileWritesTest, EveryScriptWriteRefusesTheRunningProgram) {
  const std::string refusal =
      translateUtf8(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)");
  // The same program under its exact name, another letter case, a backslash path into "bin", and a
  // symlink inside the game folder.
  const char* const names[] = {"Player", "PLAYER", "bin\\Player", "Alias"};
  struct Write {
    const char* name;
    bool reported;  // the command's usual report of a name it refuses
    void (*write)(ProgramFileWritesTest& test, const std::string& name);
  };
  // Save files and downloads report nothing through reports(); their refusal shows in a false path
  // result or a download that never starts.
  const Write writes[] = {
      {"file copy", true,
       [](ProgramFileWritesTest& t, const std::string& name) {
         t.runScript(ScriptBuilder().add(kExtended, {kCopyFileSubCode}, {"a.txt>>" + name}));
       }},
      {"string operation", true,
       [](ProgramFileWritesTest& t, const std::string& name) {
         t.stringVariable(1) = "planted";
         t.runScript(ScriptBuilder().add(strscript::kString,
                                         {text(1), strscript::options(strscript::kLiteral, kStringWrite), 0, 0},
                                         {name}));
       }},
      {"database text file", true,
       [](ProgramFileWritesTest& t, const std::string& name) {
         t.runScript(ScriptBuilder().add(dbscript::kCsv, {0, 0, 0, dbscript::options(0, 0, 0, kWriteCsv), 3}, {name}));
       }},
      {"save file", false,
       [](ProgramFileWritesTest&, const std::string& name) {
         std::string path;
         EXPECT_FALSE(saveFilePath(name, 0, path));
       }},
      {"download", false,
       [](ProgramFileWritesTest&, const std::string& name) {
         int32_t wait = 0;
         // Port 1 on the local host: nothing should be contacted, since the name must be refused
         // before the transfer starts, leaving running false.
         startDownload("http://localhost:1/x", name, false, 0, &wait, false, "", false);
         EXPECT_FALSE(netDownloadState.running);
         abortDownload();
       }},
  };
  for (const Write& write : writes) {
    for (const char* name : names) {
      SCOPED_TRACE(std::string(write.name) + " to " + name);
      // Cleared per case so the count of one report belongs to this write and this name alone.
      reports().clear();
      linkTheProgram();
      write.write(*this, name);
      EXPECT_TRUE(sameFile(root_ / "Player", program_));
      EXPECT_TRUE(sameFile(root_ / "bin" / "Player", program_));
      EXPECT_TRUE(fs::is_symlink(root_ / "Alias"));
      if (write.reported) {
        // Exactly one report: the refusal, and nothing raised by a second attempt or a later
        // error.
        EXPECT_EQ(reports().size(), 1u);
        if (!reports().empty()) {
          EXPECT_EQ(reports()[0].line1, refusal);
        }
      }
    }
  }
  // Other files of the folder are written as before.
  reports().clear();
  // Control case: a plain name inside the folder is still copied and reports nothing.
  runScript(ScriptBuilder().add(kExtended, {kCopyFileSubCode}, {"a.txt>>b.txt"}));
  EXPECT_TRUE(fs::exists(root_ / "b.txt"));
  EXPECT_TRUE(reports().empty());
}

}  // namespace
