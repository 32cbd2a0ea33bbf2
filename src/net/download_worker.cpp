#include "net/download_worker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "core/globals.h"
#include "core/text_encoding.h"
#include "net/download_settings.h"
#include "net/download_state.h"
#include "platform/clock.h"
#include "platform/curl_library.h"
#include "platform/file_paths.h"

namespace {

// The worker starts only after the download command has loaded the library
// (its localhost check parses the address with it); runDownload checks
// again before the first call.
const KitCurlLibrary& workerCurl() {
  std::string ignored;
  return *kitCurlLibrary(ignored);
}

struct EasyDeleter {
  void operator()(CURL* handle) const { workerCurl().curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { workerCurl().curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// Closes the descriptor it holds when it goes out of scope.
struct FileDescriptor {
  int fd = -1;
  explicit FileDescriptor(int value) : fd(value) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  bool close() {
    const int result = ::close(fd);
    fd = -1;
    return result == 0;
  }
};

constexpr int kTempRetries = 100;
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kLowSpeedSeconds = 60;
constexpr long kMostRedirects = 5;

struct Transfer {
  DownloadJob& job;
  CURL* handle;
  std::vector<char> body;
  bool answered = false;   // the first byte of a 200 answer arrived
  bool refused = false;    // the server answered with another status
  bool capPassed = false;
  bool noRoom = false;     // memory ran out holding the answer
};

void updateFigures(DownloadJob& job, int32_t bytesRead) {
  job.bytesRead = bytesRead;
  const int32_t elapsed = kitMsBetween(kitGetMs(), job.request.startMs) / 1000;
  job.elapsedSeconds = elapsed;
  const int32_t perSecond = bytesRead / std::max(elapsed, 1);
  job.bytesPerSecond = perSecond;
  const int32_t total = job.totalBytes;
  if (total != kUnknownLength) job.remainingSeconds = (total - bytesRead) / std::max(perSecond, 1);
  job.status = 0;
}

// The answer's head has arrived with the first body bytes: the status is
// judged, the announced length taken (never trusted for sizing).
bool acceptAnswer(Transfer& t) {
  long code = 0;
  workerCurl().curl_easy_getinfo(t.handle, CURLINFO_RESPONSE_CODE, &code);
  lastHttpStatus = static_cast<int32_t>(code);
  if (code != 200) {
    t.refused = true;
    return false;
  }
  curl_off_t length = -1;
  if (workerCurl().curl_easy_getinfo(t.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) length = -1;
  if (length > downloadSettings.bodyCap) {
    t.capPassed = true;
    return false;
  }
  t.job.totalBytes = length < 0 ? kUnknownLength : static_cast<int32_t>(length);
  t.job.bytesRead = 0;
  t.job.status = 0;
  t.answered = true;
  t.job.waitUnlessCancelled(500);
  return !t.job.cancelled;
}

// Called from inside the library, through which nothing may be thrown:
// an answer there is no memory to hold ends the transfer, as one past the
// size cap does.
size_t receiveBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  try {
    if (t.job.cancelled) return 0;
    if (!t.answered && !acceptAnswer(t)) return 0;
    if (static_cast<int64_t>(t.body.size() + n) > downloadSettings.bodyCap) {
      t.capPassed = true;
      return 0;
    }
    t.body.insert(t.body.end(), data, data + n);
  } catch (...) {
    t.noRoom = true;
    return 0;
  }
  updateFigures(t.job, static_cast<int32_t>(t.body.size()));
  return n;
}

int checkCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->job.cancelled ? 1 : 0;
}

void finish(DownloadJob& job, int32_t status, DownloadFailure failure = DownloadFailure::none,
            std::string detail = {}) {
  job.failure = failure;
  job.failureDetail = std::move(detail);
  job.status = status;
  job.markFinished();
}

// Waits after a finished transfer that slow down a game requesting often.
void finishingWaits(DownloadJob& job) {
  if (job.request.isLocalhost) return;
  int32_t total = 900;
  static constexpr int32_t kWaits[7] = {0, 100, 100, 0, 300, 400, 500};
  const int32_t now = job.request.playSeconds;
  for (size_t k = 1; k < job.request.recentStarts.size(); ++k) {
    if (job.request.recentStarts[k] >= now - 30) total += kWaits[k];
  }
  job.waitUnlessCancelled(total);
}

// Makes a new temp file beside the destination; never opens one that
// exists or a link. The name is recorded in the job so that an abort can
// remove it.
int createTempFile(DownloadJob& job, std::string& name) {
  const std::string base = job.request.destinationPath + "_tmp";
  for (int attempt = 0; attempt < kTempRetries; ++attempt) {
    std::lock_guard<std::mutex> hold(job.lock);
    if (job.cancelled) return -1;
    name = attempt == 0 ? base : base + std::to_string(attempt);
    // Recorded before the file is made: nothing that fails after can leave
    // a file nobody knows of.
    job.tempName = name;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return fd;
    const int error = errno;
    job.tempName.clear();
    if (error != EEXIST) break;
  }
  name = base;
  return -1;
}

bool writeBody(int fd, const std::vector<char>& body) {
  size_t done = 0;
  while (done < body.size()) {
    const ssize_t n = ::write(fd, body.data() + done, body.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes the body to a temp file and renames it over the destination, so
// the destination is either the old file or the whole new one.
void storeFile(DownloadJob& job, const std::vector<char>& body) {
  const std::string& destination = job.request.destinationPath;
  std::string tempName;
  FileDescriptor file(createTempFile(job, tempName));
  if (file.fd < 0) {
    if (job.cancelled) return finish(job, -1);
    return finish(job, -1, DownloadFailure::tempFile, tempName);
  }
  const bool written = writeBody(file.fd, body) && ::fsync(file.fd) == 0 && file.close();
  std::lock_guard<std::mutex> hold(job.lock);
  const bool placed = written && !job.cancelled && std::rename(tempName.c_str(), destination.c_str()) == 0;
  if (!placed) std::remove(tempName.c_str());
  kitNoteFileChange();
  job.tempName.clear();
  job.failure = placed || job.cancelled ? DownloadFailure::none : DownloadFailure::destination;
  if (job.failure == DownloadFailure::destination) job.failureDetail = destination;
  job.status = placed ? 1 : -1;
  job.finished = true;
  job.wake.notify_all();
}

void configure(CURL* handle, const DownloadRequest& r, const std::string& url, const PostParts& post,
               curl_slist* headers, Transfer& transfer) {
  workerCurl().curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  workerCurl().curl_easy_setopt(handle, CURLOPT_USERAGENT, "KOVA RPG EDITOR");
  workerCurl().curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  workerCurl().curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  workerCurl().curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  workerCurl().curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  workerCurl().curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMostRedirects);
  workerCurl().curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  workerCurl().curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  workerCurl().curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
  workerCurl().curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  workerCurl().curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!downloadSettings.certificateFile.empty()) {
    workerCurl().curl_easy_setopt(handle, CURLOPT_CAINFO, downloadSettings.certificateFile.c_str());
  }
  const ProxyChoice proxy = chooseProxy(r.proxy, r.proxyPort);
  if (proxy.direct) {
    workerCurl().curl_easy_setopt(handle, CURLOPT_PROXY, "");
    workerCurl().curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
  } else if (!proxy.system) {
    workerCurl().curl_easy_setopt(handle, CURLOPT_PROXY, proxy.proxy.c_str());
  }
  workerCurl().curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  if (r.postMode) {
    workerCurl().curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post.body.size()));
    workerCurl().curl_easy_setopt(handle, CURLOPT_POSTFIELDS, post.body.c_str());
  }
  workerCurl().curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receiveBody);
  workerCurl().curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  workerCurl().curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  workerCurl().curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, checkCancel);
  workerCurl().curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
}

}  // namespace

std::string escapeUrlBytes(const std::string& url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : url) {
    if (c >= 0x80 || c <= 0x20 || c == 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

PostParts splitPostText(const std::string& postText) {
  static constexpr std::string_view kOpen = "<<CONTENT>>";
  static constexpr std::string_view kClose = "<<CONTENT_END>>";
  const std::string text = postText.substr(0, postText.find('\0'));
  const size_t open = text.find(kOpen);
  const size_t close = open == std::string::npos ? open : text.find(kClose, open + kOpen.size());
  if (close == std::string::npos) return {"application/x-www-form-urlencoded", text};
  return {text.substr(open + kOpen.size(), close - open - kOpen.size()), text.substr(close + kClose.size())};
}

ProxyChoice chooseProxy(const std::string& proxy, const std::string& proxyPort) {
  if (proxy == "NO") return {true, false, {}};
  if (proxy.empty()) return {false, true, {}};
  return {false, false, proxy + ":" + proxyPort};
}

namespace {

// A temp file left by a transfer that ended on the way.
void removeTempFileOf(DownloadJob& job) noexcept {
  std::lock_guard<std::mutex> hold(job.lock);
  if (job.tempName.empty()) return;
  std::remove(job.tempName.c_str());
  job.tempName.clear();
}

void transferAndStore(DownloadJob& job) {
  const DownloadRequest& r = job.request;
  std::string libraryError;
  if (kitCurlLibrary(libraryError) == nullptr) return finish(job, -1, DownloadFailure::connection);
  EasyHandle handle(workerCurl().curl_easy_init());
  if (!handle) return finish(job, -1, DownloadFailure::connection);

  const PostParts post = r.postMode ? splitPostText(r.postText) : PostParts{};
  HeaderList headers(workerCurl().curl_slist_append(nullptr, r.postMode ? ("Content-Type: " + post.contentType).c_str()
                                                           : "Accept: */*"));
  // The answer always comes from the server, never from a cache between.
  headers.reset(workerCurl().curl_slist_append(headers.release(), "Cache-Control: no-cache"));
  Transfer transfer{job, handle.get(), {}};
  const std::string url = escapeUrlBytes(r.url);
  configure(handle.get(), r, url, post, headers.get(), transfer);

  lastHttpStatus = -1;
  const CURLcode result = workerCurl().curl_easy_perform(handle.get());
  long code = 0;
  workerCurl().curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &code);
  if (code > 0) lastHttpStatus = static_cast<int32_t>(code);
  handle.reset();

  if (job.cancelled || transfer.refused) return finish(job, -1);
  if (transfer.capPassed || transfer.noRoom) return finish(job, -1, DownloadFailure::brokenOff);
  if (result != CURLE_OK) {
    return finish(job, -1, code == 200 ? DownloadFailure::brokenOff : DownloadFailure::connection);
  }
  if (code != 200) return finish(job, -1);
  if (!transfer.answered) job.totalBytes = 0;  // an empty 200 answer

  finishingWaits(job);
  if (job.cancelled) return finish(job, -1);
  if (r.wantText) {
    std::string text(transfer.body.data(), transfer.body.size());
    text = text.substr(0, text.find('\0'));
    job.resultText = r.convertText ? codePageToUtf8(text, nullptr, gameLocaleName()) : text;
  }
  std::vector<char> body = std::move(transfer.body);
  if (r.stringMode) return finish(job, 1);
  storeFile(job, body);
}

}  // namespace

void runDownload(DownloadJob& job) noexcept {
  try {
    transferAndStore(job);
  } catch (...) {
    // Memory ran out on the way: the transfer broke off, the game reads
    // the failure and goes on, and no temp file is left behind.
    removeTempFileOf(job);
    if (!job.finished.load()) finish(job, -1, DownloadFailure::brokenOff);
  }
}
