#include "state/save_writes.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/error_report.h"
#include "core/long_work.h"
#include "core/processing_location.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "platform/attention.h"
#include "platform/end_signals.h"
#include "platform/queued_writes.h"
#include "platform/window.h"
#include "state/save_snapshot.h"
#include "state/screen_state.h"

namespace {

bool inBackground = false;

// Why a save is reported as not saved.
enum class SaveLoss : uint8_t {
  diskRefused,  // the disk refused the write; the cache keeps the save
  memoryShort,  // memory ran out while it was written; the cache keeps it
  givenUp,      // the disk refused it and the cache had no room to keep it
};

struct QueuedSave {
  uint64_t ticket = 0;
  SaveLoss loss = SaveLoss::diskRefused;
  int error = 0;  // the failed write's system error number
  SaveManager* manager = nullptr;  // null once it was forgotten
  const SaveWriteTie* tie = nullptr;
  std::string path;
  bool showErrors = false;
  std::string location;
};

// Never destroyed: managers untie themselves while statics are destroyed.
std::vector<QueuedSave>& queuedSaves = *new std::vector<QueuedSave>;
// Failures waiting for a moment the report can show.
std::vector<QueuedSave>& unreportedSaves = *new std::vector<QueuedSave>;

std::string saveNotMadeForCloseText() {
  return translateUtf8(u"エラー：ゲームの終了中のため、セーブデータを保存しませんでした");
}

std::string lossText(const QueuedSave& save) {
  switch (save.loss) {
    case SaveLoss::givenUp: return saveGivenUpText(save.error);
    case SaveLoss::memoryShort:
      return translateUtf8(u"エラー：メモリが不足したため、セーブデータを保存できませんでした");
    case SaveLoss::diskRefused: break;
  }
  return saveFailureText(save.error);
}

void logLoss(const QueuedSave& save) {
  appendErrorLog(lossText(save));
  appendErrorLog(save.path);
  appendErrorLog(save.location);
}

constexpr size_t kMostUnreportedSaves = 32;

// What the player is told caused a refused save: the system errors that
// name the same remedy count as one.
enum class SaveFailureCause : uint8_t { diskFull, access, other };

SaveFailureCause saveFailureCause(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return SaveFailureCause::diskFull;
    case EACCES:
    case EPERM:
    case EROFS: return SaveFailureCause::access;
    default: return SaveFailureCause::other;
  }
}

// The system's own words for an error number; a failure that gave none
// counts as the disk's.
std::string systemErrorText(int error) { return std::generic_category().message(error != 0 ? error : EIO); }

void markWritten(SaveManager& manager, const std::string& path) {
  // A snapshot the cache dropped meanwhile is read from the file again.
  if (manager.snapshots.count(path) != 0) manager.loadedPaths[path] = 1;
  manager.missingPaths[path] = 0;
  manager.dirtyPaths[path] = 0;
  manager.unsupportedPaths.erase(path);
}

void takeFinished() {
  for (const KitFinishedWrite& done : kitTakeFinishedWrites()) {
    auto found = std::find_if(queuedSaves.begin(), queuedSaves.end(),
                              [&](const QueuedSave& s) { return s.ticket == done.ticket; });
    if (found == queuedSaves.end()) continue;  // a write of another kind
    QueuedSave save = std::move(*found);
    queuedSaves.erase(found);
    save.error = done.error;
    if (done.outOfMemory) save.loss = SaveLoss::memoryShort;
    if (save.manager) {
      // Only the write of the state the cache holds now makes it droppable;
      // a failed one leaves it where it is, as the only place that holds it,
      // while the cache's bound has room for it.
      auto cached = save.manager->snapshots.find(save.path);
      SaveSnapshot* snapshot = cached != save.manager->snapshots.end() ? &cached->second : nullptr;
      const bool itsWrite = snapshot != nullptr && snapshot->writeUnderWay == save.ticket;
      if (itsWrite) snapshot->writeUnderWay = 0;
      if (done.ok) {
        markWritten(*save.manager, save.path);
        if (itsWrite) {
          snapshot->fileHoldsIt = true;
          snapshot->diskRefused = false;
        }
      } else if (itsWrite && !keepRefusedSaveOrGiveItUp(*save.manager, save.path)) {
        save.loss = SaveLoss::givenUp;
      }
    }
    // A save given up is lost to the player: it is reported whoever made it.
    if (!done.ok && (save.showErrors || save.loss == SaveLoss::givenUp)) {
      // Reports wait for a moment they can show; past a screenful of them
      // the rest go straight to the log, so a game that fails a save every
      // frame meanwhile holds no growing list.
      if (unreportedSaves.size() < kMostUnreportedSaves) unreportedSaves.push_back(std::move(save));
      else logLoss(save);
    }
  }
}

// The wait for room may have lasted seconds: the close (and the frame's
// time bound) are looked at now rather than at the ticker's next raise.
// Without a ticker the scripts' own check looks only now and then, so the
// close is also asked for directly. A second signal ends the wait too, and
// the writer begins nothing more: the close it stands for has come.
bool closeSeenAfterWait() {
  if (kitSignalEndAsked()) return true;
  kitRaiseAttention();
  if (longWorkMustStop()) return true;
  return kitCloseAsked(1) != 0;
}

void logNotMadeForClose(const std::string& path, const std::string& location) {
  appendErrorLog(saveNotMadeForCloseText());
  appendErrorLog(path);
  appendErrorLog(location);
}

// A second signal came, before the end or while it waited for the saves:
// the write under way is done and no other was begun. What failed and what was never
// written go to the log before the process ends.
// Memory that runs out meanwhile costs lines, never the end.
[[noreturn]] void endAfterTheWriteUnderWay() noexcept {
  try {
    takeFinished();
    for (const QueuedSave& save : unreportedSaves) logLoss(save);
    for (const QueuedSave& save : queuedSaves) logNotMadeForClose(save.path, save.location);
  } catch (...) {
  }
  kitEndForSignal();
}

bool reportCanShow() { return screenState.stateReplaced == 0 && screenState.sceneState > 0; }

void reportUnreported() {
  // A report may settle saves again: work on a list taken first.
  std::vector<QueuedSave> failed;
  failed.swap(unreportedSaves);
  for (const QueuedSave& save : failed) reportError(false, lossText(save), save.path, save.location);
}

}  // namespace

void setSaveWritesInBackground(bool on) {
  if (!on) settleAllSaveWrites();
  inBackground = on;
}

bool saveWritesInBackground() { return inBackground; }

uint64_t queueSaveWrite(SaveManager& manager, const std::string& path, std::vector<uint8_t> bytes, bool showErrors) {
  if (kitAwaitRoomForWrite(bytes.size()) && closeSeenAfterWait()) {
    logNotMadeForClose(path, formatProcessingLocation());
    return 0;
  }
  QueuedSave save;
  save.manager = &manager;
  save.tie = &manager.writes;
  save.path = path;
  save.showErrors = showErrors;
  // A save given up later is reported even when its failure would not be.
  save.location = formatProcessingLocation();
  save.ticket = kitQueueSafeWrite(path, std::move(bytes));
  const uint64_t ticket = save.ticket;
  queuedSaves.push_back(std::move(save));
  return ticket;
}

void settleSaveWrites(const std::string& path) {
  if (queuedSaves.empty() && unreportedSaves.empty()) return;
  kitAwaitQueuedWrites(path);
  reportFinishedSaveWrites();
}

void settleAllSaveWrites() {
  if (queuedSaves.empty() && unreportedSaves.empty()) return;
  kitAwaitAllQueuedWrites();
  reportFinishedSaveWrites();
}

void takeFinishedSaveWrites(bool waitForAll) {
  if (queuedSaves.empty()) return;
  if (waitForAll) kitAwaitAllQueuedWrites();
  takeFinished();
}

void reportFinishedSaveWrites() {
  if (queuedSaves.empty() && unreportedSaves.empty()) return;
  takeFinished();
  if (!unreportedSaves.empty() && reportCanShow()) reportUnreported();
}

void finishSaveWritesForShutdown() {
  // A second signal that came before the end (the saves it let finish
  // taken already) ends it here too.
  if (!queuedSaves.empty() || kitSignalEndAsked()) {
    KitEndAfterWriteStretch stretch;
    kitAwaitAllQueuedWrites();
    if (stretch.leave()) endAfterTheWriteUnderWay();
  }
  settleAllSaveWrites();
  std::vector<QueuedSave> failed;
  failed.swap(unreportedSaves);
  for (const QueuedSave& save : failed) logLoss(save);
}

void forgetSaveWritesOf(const SaveManager& manager) { manager.writes.untie(); }

void forgetSaveWritesOfDroppedSnapshots(const SaveManager& manager) {
  for (QueuedSave& save : queuedSaves) {
    if (save.tie != &manager.writes) continue;
    const auto cached = manager.snapshots.find(save.path);
    if (cached != manager.snapshots.end() && cached->second.writeUnderWay == save.ticket) continue;
    save.manager = nullptr;
    save.tie = nullptr;
  }
}

std::string saveFailureText(int error) {
  switch (saveFailureCause(error)) {
    case SaveFailureCause::diskFull:
      return translateUtf8(u"エラー：ディスクの空き容量が足りないため、セーブデータを保存できませんでした");
    case SaveFailureCause::access:
      return translateUtf8(u"エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください");
    case SaveFailureCause::other: break;
  }
  return formatMessage(translateUtf8(u"エラー：セーブデータが保存できませんでした（%s）"), systemErrorText(error));
}

std::string saveGivenUpText(int error) {
  std::string cause;
  switch (saveFailureCause(error)) {
    case SaveFailureCause::diskFull: cause = translateUtf8(u"ディスクの空き容量が足りません"); break;
    case SaveFailureCause::access: cause = translateUtf8(u"ファイルのアクセス権限を確認してください"); break;
    case SaveFailureCause::other: cause = systemErrorText(error); break;
  }
  return formatMessage(
      translateUtf8(u"エラー：セーブデータを書き込めず（%s）、メモリにも保持しきれないため、このセーブは失われました"),
      cause);
}

void SaveWriteTie::untie() const {
  for (QueuedSave& save : queuedSaves) {
    if (save.tie != this) continue;
    save.manager = nullptr;
    save.tie = nullptr;
  }
}
