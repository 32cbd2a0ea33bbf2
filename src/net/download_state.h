#pragma once
// The one transfer the game may run at a time: the record the main thread
// keeps (`netDownloadState`), the figures the game reads as system values
// (`downloadProgress`) and the job a worker thread fills.
//
// The worker never touches `netDownloadState`. It owns its curl handle and
// body and writes only into its `DownloadJob`, which the main thread shares
// and reads: progress through atomics, the outcome once `finished` is set.
// So an abandoned worker can never write into a newer transfer.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Why a transfer failed, when the failure is reported; the main thread
// turns it into the report's lines.
enum class DownloadFailure : uint8_t {
  none,         // silent: refused by the server, a bad URL, an abort
  connection,   // no answer came
  brokenOff,    // the answer broke off or passed the size cap
  tempFile,     // no temp file could be made
  destination,  // the file could not be written or put in place
};

// What the worker was asked to do, fixed before it starts.
struct DownloadRequest {
  std::string url;              // as the game gave it; bytes >= 0x80 and blanks escaped when sent
  std::string destinationPath;  // absolute, inside the game folder
  std::string urlFileName;
  bool stringMode = false;
  bool postMode = false;
  std::string postText;
  bool convertText = false;
  bool wantText = false;  // a string variable waits for the text
  bool isLocalhost = false;
  std::string proxy;
  std::string proxyPort;
  int32_t startMs = 0;
  // The play-time seconds of the latest starts, newest first, and the play
  // time when the transfer started: the finishing waits are measured on them.
  std::array<int32_t, 7> recentStarts{};
  int32_t playSeconds = 0;
};

struct DownloadJob {
  DownloadRequest request;

  std::atomic<int32_t> bytesRead{0};
  std::atomic<int32_t> totalBytes{0};
  std::atomic<int32_t> bytesPerSecond{0};
  std::atomic<int32_t> elapsedSeconds{0};
  std::atomic<int32_t> remainingSeconds{0};
  std::atomic<int32_t> status{0};

  std::atomic<bool> cancelled{false};
  std::atomic<bool> finished{false};

  // Read by the main thread only once `finished` is set.
  std::string resultText;
  DownloadFailure failure = DownloadFailure::none;
  std::string failureDetail;  // the temp or destination file of the failure

  // The temp file the worker has open, so that an abort that gives up
  // waiting can still remove it. Guarded by `lock`.
  std::mutex lock;
  std::condition_variable wake;
  std::string tempName;

  // Waits `ms` milliseconds unless the job is cancelled first.
  void waitUnlessCancelled(int32_t ms);
  void cancel();
  void markFinished();
  // Waits at most `ms` for the worker to finish; true when it has.
  bool waitFinished(int32_t ms);
};

// The game's six download figures, system values 43 to 48.
struct DownloadProgress {
  int32_t bytesRead = 0;
  int32_t totalBytes = 0;  // -1 when the server announced no length
  int32_t bytesPerSecond = 0;
  int32_t elapsedSeconds = 0;
  int32_t remainingSeconds = 0;
  int32_t status = 0;  // -1 idle or failed, 0 running, 1 finished
};
extern DownloadProgress downloadProgress;

// The HTTP status of the latest answer, -1 while connecting. Written by the
// worker, copied to system value 51 by the poll.
extern std::atomic<int32_t> lastHttpStatus;

// The total shown while the server announced no length.
inline constexpr int32_t kUnknownLength = 100'000'000;

struct NetDownloadState {
  bool running = false;
  int32_t status = -1;
  // The figures last taken from the worker, -1 after a failure.
  int32_t bytesRead = 0;
  int32_t totalBytes = 0;
  int32_t bytesPerSecond = 0;
  int32_t elapsedSeconds = 0;
  int32_t remainingSeconds = 0;
  bool stringMode = false;
  int32_t stringVariable = 0;
  std::string url;
  std::string urlFileName;
  std::string destinationPath;
  // The waiting interpreter's flag. When the interpreter moves, is reset
  // or goes away, handOverDownloadWait moves or drops it, so it is never
  // written once its interpreter is gone.
  int32_t* waitFlag = nullptr;
  std::array<int32_t, 7> recentStarts{-100, -100, -100, -100, -100, -100, -100};
  std::shared_ptr<DownloadJob> job;
  std::thread thread;

  NetDownloadState() = default;
  NetDownloadState(const NetDownloadState&) = delete;
  NetDownloadState& operator=(const NetDownloadState&) = delete;
  // Cancels and joins a worker still running at exit.
  ~NetDownloadState();
};
extern NetDownloadState netDownloadState;

// Ends the transfer: an optional report of up to three lines, the job
// cancelled and its worker joined, the temp file removed, the figures at
// -1, the waiting interpreter released.
void failDownload(const std::string& line1 = {}, const std::string& line2 = {}, const std::string& line3 = {});

// Sets the waiting interpreter's flag and forgets it.
void releaseDownloadWait();
// The wait flag `from` now lives at `to` (null: its interpreter went away).
void handOverDownloadWait(const int32_t* from, int32_t* to);
