/*
 * Runs on the main thread once per frame. takeFigures copies the job's atomic figures into
 * netDownloadState, and publishFigures copies those into downloadProgress, which feeds system
 * values 43 to 48. When the worker has finished, its thread is joined and the outcome applied: a
 * failure goes to failDownload with report lines chosen by the failure kind, and a success stores
 * the text and clears the record. abortDownload ends any job still held.
 */
#include "net/download_poll.h"

#include "core/processing_location.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "net/download_state.h"
#include "state/screen_state.h"
#include "state/variable_store.h"

namespace {

void takeFigures(NetDownloadState& s, const DownloadJob& job) {
  s.bytesRead = job.bytesRead;
  s.totalBytes = job.totalBytes;
  s.bytesPerSecond = job.bytesPerSecond;
  s.elapsedSeconds = job.elapsedSeconds;
  s.remainingSeconds = job.remainingSeconds;
  s.status = job.status;
}

void publishFigures(const NetDownloadState& s) {
  downloadProgress.bytesRead = s.bytesRead;
  // The worker's marker for an unannounced length reaches the game as -1.
  downloadProgress.totalBytes = s.totalBytes == kUnknownLength ? -1 : s.totalBytes;
  downloadProgress.bytesPerSecond = s.bytesPerSecond;
  downloadProgress.elapsedSeconds = s.elapsedSeconds;
  downloadProgress.remainingSeconds = s.remainingSeconds;
  downloadProgress.status = s.status;
}

void reportFailure(const DownloadJob& job, const std::string& url) {
  const std::string& name = job.request.urlFileName;
  switch (job.failure) {
    case DownloadFailure::none:
      return failDownload();
    case DownloadFailure::connection:
      return failDownload(formatMessage(translateUtf8(u"ファイル %s のダウンロードに失敗しました"), name), url,
                          formatProcessingLocation());
    case DownloadFailure::brokenOff:
      return failDownload(formatMessage(translateUtf8(u"ファイル %s のダウンロードが途中中断されてしまいました"), name),
                          url, formatProcessingLocation());
    case DownloadFailure::tempFile:
      return failDownload(translateUtf8(u"ネット接続エラー：一時ファイルが作成できませんでした"), job.failureDetail);
    case DownloadFailure::destination:
      // Kept the same in every language.
      return failDownload(
          "[ダウンロード] ファイルがダウンロードできませんでした。以下のファイルが読み取り専用になっていないかご確認下さい。",
          job.failureDetail);
  }
}

}  // namespace

int32_t downloadValue(int32_t index) {
  switch (index) {
    case 0: return downloadProgress.bytesRead;
    case 1: return downloadProgress.totalBytes;
    case 2: return downloadProgress.bytesPerSecond;
    case 3: return downloadProgress.elapsedSeconds;
    case 4: return downloadProgress.remainingSeconds;
    case 5: return downloadProgress.status;
    default: return 0;
  }
}

void pollDownload() {
  NetDownloadState& s = netDownloadState;
  const std::shared_ptr<DownloadJob> job = s.job;
  if (job) {
    takeFigures(s, *job);
    // Only while a transfer is followed, so a value the game wrote stays
    // until the next request.
    screenState.systemValue51 = lastHttpStatus;
  }
  publishFigures(s);
  // Figures are published even with no job held, so after a failure the game reads the -1 values
  // failDownload left.
  if (!s.running || !job || !job->finished) return;

  if (s.thread.joinable()) s.thread.join();
  // Any status other than 1 means the worker failed or was cancelled, and reportFailure ends the
  // transfer through failDownload, with no report for DownloadFailure::none.
  if (job->status != 1) return reportFailure(*job, s.url);
  // A variable of 0 or below stores nothing, but the state is still cleared and the wait released
  // below.
  if (s.stringVariable > 0) variableStore.writeLocationString(s.stringVariable, nullptr, job->resultText);
  s.running = false;
  s.job.reset();
  releaseDownloadWait();
}

void abortDownload() {
  NetDownloadState& s = netDownloadState;
  if (!s.job) return;
  failDownload();
  // failDownload left the record's status at -1, but only the next poll would publish it, so the
  // game's copy is set here at once.
  downloadProgress.status = -1;
}
