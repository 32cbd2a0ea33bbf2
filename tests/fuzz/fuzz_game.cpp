/*
 * Sets up and undoes a quiet game for one fuzz input. FuzzGame saves the globals it and the
 * readers change, points the game and data folders at the process's scratch folder, turns the
 * message, error and exit hooks into no-ops, and installs an archive opener that serves files from
 * an in-memory map filled by serve(). Its destructor removes the opener and hooks and puts the
 * saved globals back. KeptRunningGame copies the running game's state into a heap-held Kept when
 * built and writes it back, relinking databases and the main interpreter, when it ends.
 */
#include "fuzz_game.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "app/subsystem_links.h"
#include "builder/fuzz_seeds.h"
#include "core/error_report.h"
#include "core/screen_geometry.h"
#include "data/data_messages.h"
#include "data/file_layer.h"
#include "data/scrambler.h"
#include "data/common_events.h"
#include "data/database_model.h"
#include "i18n/language.h"
#include "interpreter/event_interpreter.h"
#include "state/replay_recorder.h"
#include "state/save_file.h"
#include "state/save_snapshot.h"
#include "state/saved_parts.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "state/variable_store.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
// Defined only under the address sanitizer, so the leak-check disabler below is compiled only
// there.
#define KOVA_FUZZ_LEAK_CHECK 1
#endif
#endif

namespace {

// The system fontconfig loses a few bytes while it first loads its
// configuration; a target that reaches the fonts (a load resets them)
// would report that once-only loss as its own leak.
void loadFontConfigurationQuietly() {
#ifdef KOVA_FUZZ_LEAK_CHECK
  // Leak checking is paused for this scope only, which covers FcInit's first configuration load.
  __lsan::ScopedDisabler notThisLoad;
#endif
  FcInit();
}

// A read-only stream over one served file's bytes that reports itself as an archive member.
class FuzzMemoryStream final : public FileStream {
 public:
  explicit FuzzMemoryStream(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  int64_t read(void* buffer, int64_t count) override {
    // Reads at most the bytes left: at position 8 of 10 bytes, a count of 4 gives 2. A count of
    // zero or less, or a read at the end, returns 0 and sets atEnd_.
    const int64_t n = std::min<int64_t>(count, size() - position_);
    if (n <= 0) {
      atEnd_ = true;
      return 0;
    }
    std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
  }
  int seek(int64_t offset, int origin) override {
    // Origins 0, 1 and 2 count from the start, the current position and the end; any other origin
    // fails with -1.
    if (origin < 0 || origin > 2) return -1;
    const int64_t base = origin == 0 ? 0 : origin == 1 ? position_ : size();
    // The target is clamped into 0..size() rather than refused (offset -5 from the start lands at
    // 0), and every seek clears the end flag.
    position_ = std::clamp<int64_t>(base + offset, 0, size());
    atEnd_ = false;
    return 0;
  }
  int64_t tell() const override { return position_; }
  int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }
  bool atEnd() const override { return atEnd_; }
  bool isArchiveMember() const override { return true; }

 private:
  // Held by reference, so the map entry must stay in place while a stream on it is open: serving
  // the same path again or clearing the map leaves the reference dangling.
  const std::vector<uint8_t>& bytes_;  // the served file outlives its streams
  int64_t position_ = 0;
  bool atEnd_ = false;
};

// Keyed by the exact path string the reader asks for.
std::map<std::string, std::vector<uint8_t>>& servedFiles() {
  static std::map<std::string, std::vector<uint8_t>> files;
  return files;
}

// Paths never served give nullptr; each open gets a fresh stream at position 0.
std::unique_ptr<FileStream> serveFuzzFile(const std::string& path) {
  auto found = servedFiles().find(path);
  if (found == servedFiles().end()) return nullptr;
  return std::make_unique<FuzzMemoryStream>(found->second);
}

// The scratch folder lives as long as the process.
struct ScratchFolder {
  std::string path;
  ScratchFolder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "kova-fuzz-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder; on failure
    // the process aborts.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern + "/";
  }
  // Removes the folder and everything written in it at static destruction, ignoring errors.
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& FuzzGame::scratchFolder() {
  static const ScratchFolder folder;
  return folder.path;
}

// Each global saved here is restored in the destructor.
FuzzGame::FuzzGame()
    : exeFolder_(exeFolder),
      dataPath_(dataPath),
      codePageIndex_(codePageIndex),
      language_(currentLanguage),
      basicData_(gameBasicData),
      changeableFormat_(changeableFileFormat) {
  // The game state's parts are read by their owners, joined as at start-up.
  static const bool linked = (loadFontConfigurationQuietly(), installSubsystemLinks(), true);
  (void)linked;
  // Every FuzzGame starts from the same globals: the scratch folder, a fixed code page and
  // language, and fresh basic data holding the fuzz title.
  exeFolder = scratchFolder();
  dataPath = exeFolder + "Data/";
  codePageIndex = 1;
  currentLanguage = 1;
  gameBasicData = GameBasicData();
  gameBasicData.stringSettings[gameSetting::gameTitle] = kFuzzGameTitle;
  // With these no-op hooks a bad file's messages, error reports and exit requests do nothing.
  setDataMessageHook([](const std::string&, const std::string&) {});
  setErrorReportHook([](const std::string&, const std::string&, const std::string&) {});
  setDataFileExitHook([](int) {});
  setDatabaseExitHook([](int) {});
  // Files served for an earlier input are dropped before the opener is installed.
  servedFiles().clear();
  setArchiveStreamOpener(serveFuzzFile);
}

// Undoes the constructor in turn; changeableFileFormat is restored as well, since targets may set
// it.
FuzzGame::~FuzzGame() {
  setArchiveStreamOpener(nullptr);
  servedFiles().clear();
  setDataMessageHook(nullptr);
  setErrorReportHook(nullptr);
  setDataFileExitHook(nullptr);
  setDatabaseExitHook(nullptr);
  exeFolder = exeFolder_;
  dataPath = dataPath_;
  codePageIndex = codePageIndex_;
  currentLanguage = language_;
  gameBasicData = basicData_;
  changeableFileFormat = changeableFormat_;
}

// Replaces any bytes already served at that path.
void FuzzGame::serve(const std::string& path, std::vector<uint8_t> bytes) {
  servedFiles()[path] = std::move(bytes);
}

// The copies are taken by these member initializers when KeptRunningGame is built.
struct KeptRunningGame::Kept {
  VariableStore variables = variableStore;
  SystemState system = systemState;
  ScreenState screen = screenState;
  std::vector<CommonEvent> events = commonEvents;
  Database user = userDatabase, changeable = changeableDatabase, systemData = systemDatabase;
  int32_t unit = frameUnit;
  uint8_t play = testPlay;
  std::string log = debugLog;
  std::map<std::string, int32_t> indexByName = commonEventIndexByName, imported = importedCommonFiles;
  uint8_t justLoaded = saveJustLoaded;
  uint8_t replaying = replayPlayback;
  uint8_t replayDone = replayFinished;
  ReplayRecorder recorder = replayRecorder;
};

// testPlay is cleared for the run; the kept copy holds its old value.
KeptRunningGame::KeptRunningGame() : kept_(std::make_unique<Kept>()) {
  testPlay = 0;
  // A load reads the User and System Databases again from the game's
  // files; the fuzzed game has none.
  setSaveLoadDatabaseReload([] {});
}

KeptRunningGame::~KeptRunningGame() {
  setSaveLoadDatabaseReload(nullptr);
  // The interpreter is reset and every live saved part cleared before the kept state returns, so
  // nothing a load brought remains.
  mainInterpreter = EventInterpreter();
  for (int part = 0; part < savedPartCount; ++part)
    if (savedPart(static_cast<SavedPartId>(part))) clearLiveSavedPart(static_cast<SavedPartId>(part));
  variableStore = kept_->variables;
  // The store's pointer to the system state is set again after the copy replaces the store.
  variableStore.linkedSystemState = &systemState;
  systemState = kept_->system;
  screenState = kept_->screen;
  commonEvents = kept_->events;
  userDatabase = kept_->user;
  changeableDatabase = kept_->changeable;
  systemDatabase = kept_->systemData;
  // Databases are relinked and the interpreter set up again only after the copied databases are in
  // place.
  linkDatabases();
  setUpInterpreter(mainInterpreter, 1);
  frameUnit = kept_->unit;
  testPlay = kept_->play;
  debugLog = kept_->log;
  commonEventIndexByName = kept_->indexByName;
  importedCommonFiles = kept_->imported;
  // The save cache is emptied, not restored.
  saveManager = SaveManager();
  saveJustLoaded = kept_->justLoaded;
  replayPlayback = kept_->replaying;
  replayFinished = kept_->replayDone;
  replayRecorder = kept_->recorder;
}
