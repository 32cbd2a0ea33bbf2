#include "platform/end_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>
#include <string>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/attention.h"
#include "platform/file_paths.h"
#include "platform/files.h"
#include "platform/queued_writes.h"

namespace {

std::atomic<int> signalMode{static_cast<int>(KitSignalMode::orderly)};
std::atomic<int> signalsSeen{0};
std::atomic<bool> closeRequest{false};
// A second signal while the end writes: set by the handler, acted on by
// the writer (which begins nothing more) and the thread that waits.
std::atomic<bool> endAfterWrite{false};
// Whoever ends first; the others wait for the process to go.
std::atomic<bool> ending{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "used in a signal handler");

constexpr size_t kMostKeptBytes = size_t{1} << 20;

struct KeptFile {
  std::string path;
  std::string temporary;  // where the bytes go before they are renamed
  std::string bytes;
  bool existed = false;
  mode_t mode = 0644;
  // The queued write that replaces the file; once it is done nothing is put
  // back. 0 while none is.
  std::atomic<uint64_t> droppedBy{0};
};
std::atomic<KeptFile*> keptFile{nullptr};
static_assert(std::atomic<KeptFile*>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free,
              "read in a signal handler");
// Owns the kept file, and one dropped since, until the next is kept: a
// handler that took it before the drop has ended the process long before.
std::unique_ptr<KeptFile>& keptOwner = *new std::unique_ptr<KeptFile>;

// Async-signal-safe: the bytes go to a temporary file beside the kept one
// and are renamed over it, so the file is the old one or the kept one,
// never cut. No sync: a rename over a file flushes the new data first on
// the common file systems, and an end at once must not wait for the disk.
void putBack(const KeptFile& kept) {
  const uint64_t dropper = kept.droppedBy.load();
  if (dropper != 0 && kitQueuedWriteDone(dropper)) return;
  if (!kept.existed) {
    ::unlink(kept.path.c_str());
    return;
  }
  const int fd = ::open(kept.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  bool ok = true;
  for (size_t done = 0; ok && done < kept.bytes.size();) {
    const ssize_t wrote = ::write(fd, kept.bytes.data() + done, kept.bytes.size() - done);
    if (wrote > 0) done += static_cast<size_t>(wrote);
    else ok = wrote < 0 && errno == EINTR;
  }
  ok = ::fchmod(fd, kept.mode) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(kept.temporary.c_str(), kept.path.c_str()) != 0) ::unlink(kept.temporary.c_str());
}

[[noreturn]] void endNow() {
  if (ending.exchange(true))
    for (;;) ::pause();
  if (const KeptFile* kept = keptFile.load()) putBack(*kept);
  ::_exit(kKitSignalExitStatus);
}

extern "C" void onTerminationSignal(int) {
  const int seen = signalsSeen.fetch_add(1) + 1;
  const auto mode = static_cast<KitSignalMode>(signalMode.load());
  if (mode == KitSignalMode::atOnce || seen >= 3) endNow();
  if (seen == 2) {
    if (mode != KitSignalMode::afterWriteUnderWay) endNow();
    endAfterWrite.store(true);
    // The stretch may have been left meanwhile, before its look at the flag.
    if (signalMode.load() != static_cast<int>(KitSignalMode::afterWriteUnderWay)) endNow();
    return;
  }
  closeRequest.store(true);
  kitRaiseAttention();
}

// Six letters and digits of our own, as the safe write's temporaries have,
// so that one a killed end left behind is cleared as theirs are.
std::string keptTemporaryName(const std::string& target) {
  const size_t slash = target.rfind('/');
  std::string name = kitSafeWriteTemporaryPattern(target.substr(slash + 1));
  static unsigned counter = 0;
  unsigned long long seed = static_cast<unsigned long long>(::getpid()) * 7919u + ++counter * 104729u;
  constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (size_t i = name.size() - 6; i < name.size(); ++i) {
    name[i] = digits[seed % 36];
    seed /= 36;
  }
  return target.substr(0, slash + 1) + name;
}

}  // namespace

void kitInstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  // A signal that comes while the handler puts the kept file back waits
  // until the process is gone.
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void kitSetSignalMode(KitSignalMode mode) {
  kitInstallSignalHandlers();
  signalMode.store(static_cast<int>(mode));
}

KitSignalMode kitSignalMode() { return static_cast<KitSignalMode>(signalMode.load()); }

void kitSetSignalsEndAtOnce(bool atOnce) {
  kitSetSignalMode(atOnce ? KitSignalMode::atOnce : KitSignalMode::orderly);
}

void kitCountSignalsAfresh() {
  if (!closeRequest.load()) signalsSeen.store(0);
}

bool kitTakeSignalCloseRequest() { return closeRequest.exchange(false); }

bool kitSignalCloseRequested() { return closeRequest.load(); }

KitEndAfterWriteStretch::KitEndAfterWriteStretch() {
  if (kitSignalMode() != KitSignalMode::orderly) return;
  signalMode.store(static_cast<int>(KitSignalMode::afterWriteUnderWay));
  set_ = true;
}

KitEndAfterWriteStretch::~KitEndAfterWriteStretch() {
  if (!left_ && leave()) kitEndForSignal();
}

bool KitEndAfterWriteStretch::leave() {
  left_ = true;
  if (!set_) return false;
  // Left before the look: a signal that sets the flag after the look finds
  // the mode changed and ends the process itself.
  signalMode.store(static_cast<int>(KitSignalMode::orderly));
  return endAfterWrite.load();
}

bool kitSignalEndAsked() { return endAfterWrite.load(); }

void kitEndForSignal() {
  // As in the handler: a signal that comes now must not stop this thread
  // halfway through putting the kept file back.
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
  endNow();
}

bool kitKeepFileForSignalEnd(const std::string& path) {
  keptFile.store(nullptr);
  kitAwaitQueuedWrites(path);
  auto kept = std::make_unique<KeptFile>();
  kept->path = kitResolvePath(path);
  KitSmallFile now = kitReadSmallRegularFile(kept->path, kMostKeptBytes);
  if (now.result == KitSmallFileRead::refused) return false;
  kept->existed = now.result == KitSmallFileRead::read;
  kept->mode = static_cast<mode_t>(now.mode);
  kept->bytes = std::move(now.bytes);
  kept->temporary = keptTemporaryName(kept->path);
  keptFile.store(kept.get());
  keptOwner = std::move(kept);
  return true;
}

void kitDropKeptFile(uint64_t ticket) {
  KeptFile* kept = keptFile.load();
  if (!kept) return;
  if (ticket != 0) kept->droppedBy.store(ticket);
  else keptFile.store(nullptr);
}
