#pragma once
// How SIGINT and SIGTERM end the program. One mode holds at a time:
//
// - orderly (the mode once the handlers are set): the first signal asks for
//   a close, which the window's pump and the checks of long work take up, so
//   the end runs on the main thread as usual; a second one ends the process
//   at once, whatever holds it then (a display that never answers, an end
//   that cannot finish).
// - at once: a first signal too ends the process at once, for the stretches
//   where nothing is held that an orderly end would keep (a start that has
//   not yet reached its display).
// - after the write under way: while the end writes what the player keeps
//   (saves, settings), a second signal lets the write under way finish whole
//   and begins no other; the thread that waits for the write then ends the
//   process as soon as it is done. A third signal ends it at once.
//
// An end at once exits with kKitSignalExitStatus, after putting back the
// file kept for it (kitKeepFileForSignalEnd). The handler only reads and
// sets atomics; when it ends the process it writes the kept file back with
// plain system calls and nothing else.

#include <cstdint>
#include <string>

inline constexpr int kKitSignalExitStatus = 0;

// Sets the handlers (again: a program sets them as early in its start as
// it can; kitInit sets them too).
void kitInstallSignalHandlers();

enum class KitSignalMode : int { orderly, atOnce, afterWriteUnderWay };
// Installs the handlers and sets the mode.
void kitSetSignalMode(KitSignalMode mode);
KitSignalMode kitSignalMode();
// kitSetSignalMode(atOnce), or back to orderly.
void kitSetSignalsEndAtOnce(bool atOnce);

// From here on a second signal is a second one of this run: the count
// starts afresh unless a close asked by a signal is still to be taken.
void kitCountSignalsAfresh();
// A close a first signal asked for: taken (cleared) or only looked at.
bool kitTakeSignalCloseRequest();
bool kitSignalCloseRequested();

// The stretch in which the end writes what the player keeps (the mode
// after the write under way, unless another than orderly holds). The
// writer thread begins no write once a second signal came
// (kitSignalEndAsked); the thread that waited for the write, on leaving
// the stretch, ends the process if one came. leave() returns whether one
// did, for a caller that has to say first what was not written (it then
// ends by kitEndForSignal); the destructor ends the process itself.
class KitEndAfterWriteStretch {
 public:
  KitEndAfterWriteStretch();
  ~KitEndAfterWriteStretch();
  KitEndAfterWriteStretch(const KitEndAfterWriteStretch&) = delete;
  KitEndAfterWriteStretch& operator=(const KitEndAfterWriteStretch&) = delete;
  bool leave();

 private:
  bool set_ = false;
  bool left_ = false;
};
// A second signal came in such a stretch: no write may be begun.
bool kitSignalEndAsked();
// Ends the process as a signal does at once (the kept file put back).
[[noreturn]] void kitEndForSignal();

// The file at `path` (resolved as writes resolve it, once the writes queued
// for it have landed) is put back as it is now, or removed when there is
// none, if a signal ends the process at once before kitDropKeptFile: for a
// file that says something only while this run is under way. False when it
// cannot be kept (not a plain file, unreadable, larger than 1 MiB); nothing
// is put back then.
bool kitKeepFileForSignalEnd(const std::string& path);
// Nothing is put back once the queued write `ticket` (queued_writes.h) is
// done that replaces the file; 0: from now on.
void kitDropKeptFile(uint64_t ticket);
