/*
 * Checks and launches one transfer from the main thread. startDownload marks the record running
 * and sets the wait flag first, so every refusal after that goes through failDownload, which
 * clears both. It then checks the host and the destination, works out the file name, makes the
 * folders, and fills a DownloadRequest. Frequent starts that are not to localhost are slowed by a
 * wait on the main thread, and then the job goes to a worker thread.
 */
#include "net/download_start.h"

#include <thread>

#include "core/error_report.h"
#include "core/game_ini_settings.h"
#include "core/globals.h"
#include "core/path_helpers.h"
#include "core/processing_location.h"
#include "core/text_helpers.h"
#include "i18n/translate.h"
#include "net/download_settings.h"
#include "net/download_state.h"
#include "net/download_worker.h"
#include "net/url_host.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/thread_start.h"
#include "state/system_state.h"

namespace {

constexpr size_t kLongestFileName = 2559;

void collapseDoubleSlashes(std::string& path) { path = withRunsCollapsed(path, '/'); }

// This is a plain substring match, so a host named anywhere in the URL, even in its path or query,
// refuses it.
bool namesOfficialHost(const std::string& url) {
  for (const char* host : kOfficialHosts) {
    if (url.find(host) != std::string::npos) return true;
  }
  return false;
}

void refuseDestination() {
  // Outside test play the refusal is silent; in test play it is reported with the processing
  // location.
  if (!testPlay) {
    failDownload();
    return;
  }
  failDownload(translateUtf8(u"[ダウンロード] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
               translateUtf8(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
               formatProcessingLocation());
}

}  // namespace

bool isLocalhostUrl(const std::string& url) {
  bool prefixed = false;
  for (const char* scheme : {"http://", "https://"}) {
    const std::string prefix = std::string(scheme) + "localhost";
    // rfind at position 0 tests for the prefix. A URL that is exactly the prefix has no next byte
    // and is skipped.
    if (url.rfind(prefix, 0) != 0 || url.size() == prefix.size()) continue;
    const char next = url[prefix.size()];
    prefixed = prefixed || next == ':' || next == '/';
  }
  // The prefix alone would let "http://localhost:1@elsewhere/" pass.
  return prefixed && urlHostName(url) == "localhost";
}

std::string urlFileNameOf(const std::string& cutUrl) {
  // For example, an empty URL or a one-byte URL gives index.htm.
  if (cutUrl.size() <= 1) return "index.htm";
  const size_t slash = cutUrl.rfind('/');
  // A '/' found only at position 0 gives no name.
  if (slash == std::string::npos || slash < 1) return {};
  if (slash + 1 == cutUrl.size()) return "index.htm";
  std::string name = cutUrl.substr(slash + 1);
  if (name == "." || name == ".." || name.size() > kLongestFileName) return {};
  for (const unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '\\') return {};
  }
  return name;
}

int32_t recordStartAndWaitMs(std::array<int32_t, 7>& recentStarts, int32_t now) {
  // Shifts newest first: index 0 becomes now and the value at index 6 is dropped.
  for (size_t k = recentStarts.size() - 1; k > 0; --k) recentStarts[k] = recentStarts[k - 1];
  recentStarts[0] = now;
  // The previous start, the one before it, (the third-latest adds nothing),
  // then the fourth- to sixth-latest.
  static constexpr int32_t kWaits[7] = {0, 200, 200, 0, 1000, 1000, 1000};
  int32_t total = 0;
  for (size_t k = 1; k < recentStarts.size(); ++k) {
    // For example, with now 200 and earlier starts at 190 and 100, index 1 is within 30 seconds
    // and adds 200, and the rest add nothing, so the wait is 200 ms. Seven starts within the
    // window add up to 3400 ms.
    if (recentStarts[k] >= now - 30) total += kWaits[k];
  }
  return total;
}

bool startDownload(const std::string& url, const std::string& destination, bool stringMode, int32_t stringVariable,
                   int32_t* waitFlag, bool postMode, const std::string& postText, bool convertText) {
  NetDownloadState& s = netDownloadState;
  // A running transfer is left untouched, and the caller learns of it by the false result.
  if (s.running) return false;

  s.running = true;
  s.waitFlag = waitFlag;
  // The flag is set before any check, and every later refusal releases it through failDownload.
  if (waitFlag) *waitFlag = 1;
  s.stringMode = stringMode;
  s.url = url;
  s.job.reset();

  if (namesOfficialHost(url)) {
    failDownload(translateUtf8(u"公式サイトのURLには接続できません"), "URL : " + url, formatProcessingLocation());
    return true;
  }
  const bool localhost = isLocalhostUrl(url);
  const std::string cutUrl = url.substr(0, url.find('?'));

  // A colon or ".." anywhere in the destination refuses it outright, before isSafeGamePath is
  // asked.
  if (destination.find(':') != std::string::npos || destination.find("..") != std::string::npos ||
      !isSafeGamePath(destination, 1)) {
    refuseDestination();
    return true;
  }
  s.urlFileName = urlFileNameOf(cutUrl);
  if (s.urlFileName.empty()) {
    failDownload(translateUtf8(u"URLにファイル名が指定されていません"), "URL : " + url);
    return true;
  }

  std::string relative = destination;
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  // Folders are made only for a destination longer than one byte.
  if (relative.size() > 1) createPathFolders(exeFolder, relative);
  s.destinationPath = exeFolder + relative;
  collapseDoubleSlashes(s.destinationPath);
  std::string finalPath = s.destinationPath;
  // An empty destination, or one ending in '/', gets the URL's file name appended.
  if (finalPath.empty() || finalPath.back() == '/') finalPath += s.urlFileName;
  // String mode writes no file, so only file mode checks the final path against the game folder
  // and the running program.
  if (!stringMode && (!staysInsideGameFolder(finalPath) || kitIsRunningProgram(finalPath))) {
    failDownload(translateUtf8(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
                 finalPath, formatProcessingLocation());
    return true;
  }
  s.stringVariable = stringVariable;

  auto job = std::make_shared<DownloadJob>();
  DownloadRequest& r = job->request;
  r.url = url;
  r.destinationPath = finalPath;
  r.urlFileName = s.urlFileName;
  r.stringMode = stringMode;
  r.postMode = postMode;
  r.postText = postText;
  r.convertText = convertText;
  r.wantText = stringVariable > 0;
  r.isLocalhost = localhost;
  r.proxy = gameIniSettings.proxy;
  r.proxyPort = gameIniSettings.proxyPort;
  r.startMs = kitGetMs();
  // The figures keep their previous values until the worker sets them.
  job->bytesRead = s.bytesRead;
  job->totalBytes = s.totalBytes;
  job->elapsedSeconds = s.elapsedSeconds;
  job->remainingSeconds = s.remainingSeconds;

  // Localhost requests neither wait nor enter their start into recentStarts.
  if (!localhost) {
    const int32_t now = systemState.playTimeSeconds;
    const int32_t waitMs = recordStartAndWaitMs(s.recentStarts, now);
    if (waitMs > 0) {
      if (downloadSettings.mainThreadWait) downloadSettings.mainThreadWait(waitMs);
      else kitWaitMs(waitMs);
    }
  }
  // Copied after recording, so the worker's finishing waits see this start at index 0.
  r.recentStarts = s.recentStarts;
  r.playSeconds = systemState.playTimeSeconds;

  // Status 0 marks the transfer as running until takeFigures overwrites it from the job.
  s.status = 0;
  s.job = job;
  // Without a thread (none to give, or no room for one) the transfer fails
  // as a broken connection does: the game reads the failure and goes on.
  if (!kitTryStartThread("download", s.thread, [job] { runDownload(*job); })) failDownload();
  return true;
}
