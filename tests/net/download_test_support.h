#pragma once
// A temporary game folder for download tests, with the waits that slow
// down frequent requests passing at once, direct connections, and the
// reports collected instead of shown.

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_report.h"
#include "core/game_ini_settings.h"
#include "core/globals.h"
#include "i18n/language.h"
#include "net/download_poll.h"
#include "net/download_settings.h"
#include "net/download_state.h"

inline std::vector<std::string>& downloadReports() {
  static std::vector<std::string> reports;
  return reports;
}

class DownloadFolder {
 public:
  DownloadFolder()
      : savedExe_(exeFolder), savedData_(dataPath), savedSettings_(downloadSettings), savedLanguage_(currentLanguage) {
    currentLanguage = 0;
    char name[] = "/tmp/kova_net_XXXXXX";
    if (::mkdtemp(name)) root_ = std::string(name) + "/";
    ::mkdir((root_ + "Data").c_str(), 0755);
    exeFolder = root_;
    dataPath = root_ + "Data/";
    gameIniSettings.proxy = "NO";
    downloadSettings.mainThreadWait = [](int32_t) {};
    downloadSettings.workerWait = [](int32_t) {};
    downloadReports().clear();
    setErrorReportHook([](const std::string& a, const std::string& b, const std::string&) {
      downloadReports().push_back(a + "|" + b);
    });
  }
  ~DownloadFolder() {
    abortDownload();
    setErrorReportHook(nullptr);
    downloadSettings = savedSettings_;
    currentLanguage = savedLanguage_;
    exeFolder = savedExe_;
    dataPath = savedData_;
    if (root_.empty()) return;
    ::nftw(root_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
           FTW_DEPTH | FTW_PHYS);
  }
  DownloadFolder(const DownloadFolder&) = delete;
  DownloadFolder& operator=(const DownloadFolder&) = delete;

  const std::string& root() const { return root_; }
  void write(const std::string& relative, const std::string& bytes) const {
    std::ofstream(root_ + relative, std::ios::binary) << bytes;
  }
  std::string read(const std::string& relative) const {
    std::ifstream file(root_ + relative, std::ios::binary);
    if (!file) return "<missing>";
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Every file below the game folder, as relative paths.
  std::vector<std::string> files() const {
    static std::vector<std::string>* found;
    static size_t rootLength;
    std::vector<std::string> result;
    found = &result;
    rootLength = root_.size();
    ::nftw(root_.c_str(), [](const char* p, const struct stat*, int type, FTW*) {
      if (type == FTW_F) found->push_back(std::string(p).substr(rootLength));
      return 0;
    }, 16, FTW_PHYS);
    return result;
  }

 private:
  std::string root_;
  std::string savedExe_;
  std::string savedData_;
  DownloadSettings savedSettings_;
  decltype(currentLanguage + 0) savedLanguage_;
};

// Waits, within a bound, for the worker to end, then polls once.
inline void finishTransfer() {
  if (netDownloadState.job) netDownloadState.job->waitFinished(20000);
  pollDownload();
}
