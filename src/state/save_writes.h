#pragma once
// Save files reach the disk on a writer thread of their own, so a save does
// not hold the frame while the disk syncs. The frame thread builds the
// file's bytes; the writer writes them to a temporary file, syncs and
// renames it over the old save, one save after another in order.
//
// A save is done for the game only when the writer has finished it: the
// cache marks of its path (loaded, missing, dirty) are set then, and a
// failure is reported then, the old file staying as it was. Everything that
// reads or changes a save file first settles the saves queued for it.

#include <cstdint>
#include <string>
#include <vector>

struct SaveManager;

// On: writeSaveFile queues the file and returns. Off (the default, as in
// tools and most tests): it writes before it returns. The program turns it
// on at start-up.
void setSaveWritesInBackground(bool on);
bool saveWritesInBackground();

// Queues a save's bytes for path and returns the write's ticket. When it
// is done, manager's marks of the path are set, and the cached snapshot
// whose writeUnderWay is the ticket counts as held by its file; or, with
// showErrors, its failure is reported with the processing location of this
// moment.
//
// A save that does not fit the queue beside the writes ahead waits here
// for them: that wait is the script's own time. When the program was asked
// to close meanwhile, or a second signal came (end_signals.h), the save is
// not queued (0) and goes to the error log as not saved for the close, so
// the end waits at most for the write that was under way and for the saves
// that fit the queue.
//
// A write the disk refuses leaves its snapshot cached as the slot's save
// (keepRefusedSaveOrGiveItUp); one that cannot be kept so is reported as
// given up.
uint64_t queueSaveWrite(SaveManager& manager, const std::string& path, std::vector<uint8_t> bytes, bool showErrors);

// Waits for the saves queued for path, then settles every finished save.
void settleSaveWrites(const std::string& path);
// Waits for every queued save, then settles them.
void settleAllSaveWrites();
// Sets the marks of finished saves, so the cache may drop the snapshots
// their files now hold; failures wait for reportFinishedSaveWrites. With
// waitForAll, waits for every queued save first (the script's own time).
void takeFinishedSaveWrites(bool waitForAll);
// Sets the marks of finished saves and reports failed ones; reports wait
// while the game state is being replaced. Cheap when nothing finished.
void reportFinishedSaveWrites();
// The end of the program: every save is on disk, and a failure that cannot
// be shown any more goes to the error log, so it is never lost. A second
// signal meanwhile, or one that came before (end_signals.h), ends the
// process once the write under way is done; the saves behind it go to the
// log as not saved.
void finishSaveWritesForShutdown();

// The manager no longer takes marks from saves still queued (it was
// cleared, replaced or destroyed); their failures are still reported.
void forgetSaveWritesOf(const SaveManager& manager);
// The same for the saves whose snapshot the manager no longer caches as
// the one they write; the others still mark it when they finish.
void forgetSaveWritesOfDroppedSnapshots(const SaveManager& manager);

// What a save the disk refused says, by the write's system error number
// (kitWriteFileSafely): a full disk (ENOSPC, EDQUOT), a refusal of access
// (EACCES, EPERM, EROFS), or any other cause in the system's own words.
std::string saveFailureText(int error);
// What a save that could not be kept says, beside its name and the place
// it was made: the disk refused it, for the cause `error` names, and memory
// had no room left to keep it.
std::string saveGivenUpText(int error);
