#pragma once
// How SIGINT and SIGTERM end the program. One mode holds at a time:
//
// - orderly (the mode once the handlers are set): the first signal asks for
//   a close, which the window's pump and the checks of long work take up, so
//   the end runs on the main thread as usual; a second one ends the process
//   at once, whatever holds it then (a display that never answers, an end
//   that cannot finish), unless a queued write is under way or waiting:
//   then it lets that write finish whole and begins no other, the waits for
//   writes end, and the orderly end the first signal asked for says what
//   was not written and ends the process. Should the main thread not get
//   there within about a second of the write, the writer thread ends it.
// - at once: a first signal too ends the process at once, for the stretches
//   where nothing is held that an orderly end would keep (a start that has
//   not yet reached its display).
// - after the write under way: while the end writes what the player keeps
//   (saves, settings), a second signal lets the write under way finish whole
//   and begins no other; the thread that waits for the write then ends the
//   process as soon as it is done.
// A third signal ends the process at once in every mode.
//
// An end at once exits with kKitSignalExitStatus, after putting back the
// file kept for it (kitKeepFileForSignalEnd) and removing the temporary
// files of the writes it cuts. The handler only reads and sets atomics;
// when it ends the process it does the above with plain system calls and
// nothing else.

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

// From here on a second signal is a second one of this run: the count
// starts afresh unless a close asked by a signal is still to be taken.
void kitCountSignalsAfresh();
// A close a first signal asked for: taken (cleared) or only looked at.
bool kitTakeSignalCloseRequest();
bool kitSignalCloseRequested();

// The stretch in which the end writes what the player keeps (the mode
// after the write under way, unless another than orderly holds). The
// writer thread begins no write once a second signal came
// (kitSignalEndAsked). leave() ends the stretch and returns whether one
// came: the caller then says what was not written and ends the process by
// kitEndForSignal. The destructor only restores the mode, so an exception
// that leaves the stretch (memory running out) keeps its own way out.
class KitEndAfterWriteStretch {
 public:
  KitEndAfterWriteStretch();
  ~KitEndAfterWriteStretch();
  KitEndAfterWriteStretch(const KitEndAfterWriteStretch&) = delete;
  KitEndAfterWriteStretch& operator=(const KitEndAfterWriteStretch&) = delete;
  [[nodiscard]] bool leave();

 private:
  bool set_ = false;
  bool left_ = false;
};
// A second signal came while a write could finish: no write may be begun.
bool kitSignalEndAsked();
// Ends the process as a signal does at once (the kept file put back, the
// temporary files of writes under way removed).
[[noreturn]] void kitEndForSignal();

// The file at `path` (resolved as writes resolve it, once the writes queued
// for it have landed) is put back as it is now, or removed when there is
// none, if a signal ends the process at once: for a file that says
// something only while this run is under way. False when it cannot be kept
// (not a plain file, unreadable, larger than 1 MiB); nothing is put back
// then.
bool kitKeepFileForSignalEnd(const std::string& path);
// The write the file was kept for has landed: from now on it is put back
// only while the path still names the file that write made (the same
// device, inode, size and modification time), never over one that anyone
// wrote since, a queued write of this program included.
void kitNoteKeptFileWritten();
// Nothing is put back from now on.
void kitDropKeptFile();
// Where the put-back writes the bytes before it renames them into place;
// empty while nothing is kept. For tests.
std::string kitKeptFileTemporary();

// A temporary file a write makes beside the file it replaces: an end at
// once removes it while it is named here, so a write cut by a signal leaves
// nothing behind. Named before the file is made; forgotten once it was
// renamed or removed. A few at a time (the writer thread's and the main
// thread's); past that, a temporary goes unnamed.
class KitSignalEndTemporary {
 public:
  KitSignalEndTemporary() = default;
  ~KitSignalEndTemporary() { forget(); }
  KitSignalEndTemporary(const KitSignalEndTemporary&) = delete;
  KitSignalEndTemporary& operator=(const KitSignalEndTemporary&) = delete;
  void name(const std::string& path);
  void forget();

 private:
  int slot_ = -1;
};
