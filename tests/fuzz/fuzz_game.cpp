#include "fuzz_game.h"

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
#include "data/data_messages.h"
#include "data/file_layer.h"
#include "data/scrambler.h"
#include "i18n/language.h"

namespace {

class FuzzMemoryStream final : public FileStream {
 public:
  explicit FuzzMemoryStream(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  int64_t read(void* buffer, int64_t count) override {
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
    if (origin < 0 || origin > 2) return -1;
    const int64_t base = origin == 0 ? 0 : origin == 1 ? position_ : size();
    position_ = std::clamp<int64_t>(base + offset, 0, size());
    atEnd_ = false;
    return 0;
  }
  int64_t tell() const override { return position_; }
  int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }
  bool atEnd() const override { return atEnd_; }
  bool isArchiveMember() const override { return true; }

 private:
  const std::vector<uint8_t>& bytes_;  // the served file outlives its streams
  int64_t position_ = 0;
  bool atEnd_ = false;
};

std::map<std::string, std::vector<uint8_t>>& servedFiles() {
  static std::map<std::string, std::vector<uint8_t>> files;
  return files;
}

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
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern + "/";
  }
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

FuzzGame::FuzzGame()
    : exeFolder_(exeFolder),
      dataPath_(dataPath),
      codePageIndex_(codePageIndex),
      language_(currentLanguage),
      basicData_(gameBasicData),
      changeableFormat_(changeableFileFormat) {
  // The game state's parts are read by their owners, joined as at start-up.
  static const bool linked = (installSubsystemLinks(), true);
  (void)linked;
  exeFolder = scratchFolder();
  dataPath = exeFolder + "Data/";
  codePageIndex = 1;
  currentLanguage = 1;
  gameBasicData = GameBasicData();
  gameBasicData.stringSettings[gameSetting::gameTitle] = kFuzzGameTitle;
  setDataMessageHook([](const std::string&, const std::string&) {});
  setErrorReportHook([](const std::string&, const std::string&, const std::string&) {});
  setDataFileExitHook([](int) {});
  setDatabaseExitHook([](int) {});
  servedFiles().clear();
  setArchiveStreamOpener(serveFuzzFile);
}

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

void FuzzGame::serve(const std::string& path, std::vector<uint8_t> bytes) {
  servedFiles()[path] = std::move(bytes);
}
