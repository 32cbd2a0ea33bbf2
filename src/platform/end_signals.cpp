#include "platform/end_signals.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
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
  // The file the write it was kept for made, once that write has landed:
  // set before `written`, read by the handler only after it.
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  std::atomic<bool> written{false};
};
std::atomic<KeptFile*> keptFile{nullptr};
static_assert(std::atomic<KeptFile*>::is_always_lock_free, "read in a signal handler");
// Owns the kept file, and one dropped since, until the next is kept: a
// handler that took it before the drop has ended the process long before.
std::unique_ptr<KeptFile>& keptOwner = *new std::unique_ptr<KeptFile>;

// Whether the path still names the file the kept one's write made; true
// before that write has landed, when the path holds the old file or the
// new one. Async-signal-safe.
bool stillTheWrittenFile(const KeptFile& kept) {
  if (!kept.written.load()) return true;
  struct stat now;
  return ::lstat(kept.path.c_str(), &now) == 0 && now.st_dev == kept.device && now.st_ino == kept.inode &&
         now.st_size == kept.size && now.st_mtim.tv_sec == kept.modified.tv_sec &&
         now.st_mtim.tv_nsec == kept.modified.tv_nsec;
}

// Async-signal-safe: the bytes go to a temporary file beside the kept one
// and are renamed over it, so the file is the old one or the kept one,
// never cut. No sync: a rename over a file flushes the new data first on
// the common file systems, and an end at once must not wait for the disk.
void putBack(const KeptFile& kept) {
  // A file written since is the user's or a later write's, newer than
  // anything kept.
  if (!stillTheWrittenFile(kept)) return;
  if (!kept.existed) {
    ::unlink(kept.path.c_str());
    return;
  }
  // One a killed end left under this name would refuse the new one.
  ::unlink(kept.temporary.c_str());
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

// The temporaries of writes under way (KitSignalEndTemporary). A slot is
// claimed (free -> filling), its name written, then made ready; an end at
// once removes the ready ones. Once the end has begun no slot is claimed,
// so the handler never reads a name being written.
enum : int { slotFree, slotFilling, slotReady };
struct TemporarySlot {
  std::atomic<int> state{slotFree};
  char name[PATH_MAX] = {};
};
constexpr int kTemporarySlots = 4;
TemporarySlot temporarySlots[kTemporarySlots];

[[noreturn]] void endNow() {
  if (ending.exchange(true))
    for (;;) ::pause();
  if (const KeptFile* kept = keptFile.load()) putBack(*kept);
  for (TemporarySlot& slot : temporarySlots)
    if (slot.state.load() == slotReady) ::unlink(slot.name);
  ::_exit(kKitSignalExitStatus);
}

// Whether a second signal lets a write finish: in the end's stretch, or in
// an orderly run with a write under way or queued (its waits end once it
// is done, and the orderly end the first signal asked for ends then).
bool aWriteMayFinish() {
  const auto mode = static_cast<KitSignalMode>(signalMode.load());
  return mode == KitSignalMode::afterWriteUnderWay || (mode == KitSignalMode::orderly && kitQueuedWriteCount() != 0);
}

extern "C" void onTerminationSignal(int) {
  const int seen = signalsSeen.fetch_add(1) + 1;
  const auto mode = static_cast<KitSignalMode>(signalMode.load());
  if (mode == KitSignalMode::atOnce || seen >= 3) endNow();
  if (seen == 2) {
    if (!aWriteMayFinish()) endNow();
    endAfterWrite.store(true);
    // The stretch may have been left, or the last write done, meanwhile,
    // before their look at the flag.
    if (!aWriteMayFinish()) endNow();
    return;
  }
  closeRequest.store(true);
  kitRaiseAttention();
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
  if (!left_ && set_) signalMode.store(static_cast<int>(KitSignalMode::orderly));
}

bool KitEndAfterWriteStretch::leave() {
  left_ = true;
  if (!set_) return endAfterWrite.load();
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
  kept->temporary = kitSafeWriteTemporaryName(kept->path);
  keptFile.store(kept.get());
  keptOwner = std::move(kept);
  return true;
}

void kitNoteKeptFileWritten() {
  KeptFile* kept = keptFile.load();
  if (!kept || kept->written.load()) return;
  struct stat now;
  if (::lstat(kept->path.c_str(), &now) != 0) {
    // Gone already: whatever stands there later is no file of this write.
    keptFile.store(nullptr);
    return;
  }
  kept->device = now.st_dev;
  kept->inode = now.st_ino;
  kept->size = now.st_size;
  kept->modified = now.st_mtim;
  kept->written.store(true);
}

void kitDropKeptFile() { keptFile.store(nullptr); }

std::string kitKeptFileTemporary() {
  const KeptFile* kept = keptFile.load();
  return kept ? kept->temporary : std::string();
}

void KitSignalEndTemporary::name(const std::string& path) {
  forget();
  if (path.size() >= PATH_MAX) return;
  for (int i = 0; i < kTemporarySlots; ++i) {
    TemporarySlot& slot = temporarySlots[i];
    int expected = slotFree;
    if (!slot.state.compare_exchange_strong(expected, slotFilling)) continue;
    // An end at once under way may be reading the slots.
    if (ending.load()) {
      slot.state.store(slotFree);
      return;
    }
    std::memcpy(slot.name, path.c_str(), path.size() + 1);
    slot.state.store(slotReady);
    slot_ = i;
    return;
  }
}

void KitSignalEndTemporary::forget() {
  if (slot_ < 0) return;
  temporarySlots[slot_].state.store(slotFree);
  slot_ = -1;
}
