/*
 * Holds the global download records and the job's synchronisation. DownloadJob's wait, cancel and
 * finish calls share one mutex and one condition variable, so setting cancelled or finished wakes
 * any waiter at once. failDownload and the record's destructor both end a job through stopJob,
 * which cancels it, joins or detaches the worker, and removes the temp file.
 */
#include "net/download_state.h"

#include <chrono>
#include <cstdio>

#include "core/error_report.h"
#include "net/download_settings.h"

DownloadProgress downloadProgress;
std::atomic<int32_t> lastHttpStatus{0};
NetDownloadState netDownloadState;
DownloadSettings downloadSettings;

void DownloadJob::waitUnlessCancelled(int32_t ms) {
  if (ms <= 0) return;
  if (downloadSettings.workerWait) {
    downloadSettings.workerWait(ms);
    return;
  }
  std::unique_lock<std::mutex> hold(lock);
  // The predicate guards against spurious wakeups, and a cancel during the wait ends it early.
  wake.wait_for(hold, std::chrono::milliseconds(ms), [this] { return cancelled.load(); });
}

void DownloadJob::cancel() {
  {
    std::lock_guard<std::mutex> hold(lock);
    // The flag is set under the lock so a waiter cannot test it and then miss the notify.
    cancelled = true;
  }
  wake.notify_all();
}

void DownloadJob::markFinished() {
  {
    std::lock_guard<std::mutex> hold(lock);
    finished = true;
  }
  wake.notify_all();
}

bool DownloadJob::waitFinished(int32_t ms) {
  std::unique_lock<std::mutex> hold(lock);
  return wake.wait_for(hold, std::chrono::milliseconds(ms), [this] { return finished.load(); });
}

namespace {

// Stops the job: cancelled, its worker joined when it ends within the
// bound (otherwise left to end by itself; it holds its own share of the
// job and writes nothing once cancelled), and its temp file removed.
void stopJob(NetDownloadState& s) {
  if (!s.job) return;
  s.job->cancel();
  if (s.thread.joinable()) {
    // Waits up to abortWaitMs, 3000 by default, before giving up on the join.
    if (s.job->waitFinished(downloadSettings.abortWaitMs)) s.thread.join();
    else s.thread.detach();
  }
  // The lock is taken because the worker records and clears tempName while holding it.
  std::lock_guard<std::mutex> hold(s.job->lock);
  if (!s.job->tempName.empty()) std::remove(s.job->tempName.c_str());
  s.job->tempName.clear();
}

}  // namespace

NetDownloadState::~NetDownloadState() {
  waitFlag = nullptr;
  stopJob(*this);
}

void releaseDownloadWait() {
  NetDownloadState& s = netDownloadState;
  if (s.waitFlag) *s.waitFlag = 0;
  s.waitFlag = nullptr;
}

void handOverDownloadWait(const int32_t* from, int32_t* to) {
  // Only the flag currently held is moved, so another interpreter's hand-over leaves it alone.
  if (from && netDownloadState.waitFlag == from) netDownloadState.waitFlag = to;
}

void failDownload(const std::string& line1, const std::string& line2, const std::string& line3) {
  // When all three lines are empty, the failure is silent and nothing is reported.
  if (!line1.empty() || !line2.empty() || !line3.empty()) reportError(true, line1, line2, line3);
  NetDownloadState& s = netDownloadState;
  stopJob(s);
  s.job.reset();
  // These -1 figures reach the game at the next poll.
  s.totalBytes = -1;
  s.bytesRead = -1;
  s.status = -1;
  s.running = false;
  releaseDownloadWait();
}
