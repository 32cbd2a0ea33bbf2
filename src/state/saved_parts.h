#pragma once
// The sections of a save file whose records live in the folders above the
// game state: the running map (section A), the hero and followers (D) and
// the pictures (E). Their owners register each part at start-up. A snapshot
// holds each part's record as a value that it copies and moves without
// looking into it, so the game state never depends on the world or the
// pictures.

#include <any>
#include <array>
#include <cstdint>

enum SavedPartId { savedMapPart, savedPlayerPart, savedPicturePart, savedPartCount };

struct SavedPartOps {
  // The record of a snapshot that holds nothing yet (no map, no pictures).
  std::any (*makeEmpty)();
  // A copy of the running game's record, for a save.
  std::any (*copyLive)();
  // Its section from a record (a snapshot's) into the save buffer.
  bool (*write)(const std::any& record);
  // Its section from the save buffer into a snapshot's record; false, with
  // the buffer's overrun flag set, when the section does not fit.
  bool (*read)(std::any& record);
  // The running game's record back to empty, before a load replaces it.
  void (*clearLive)();
  // Its section straight into the running game.
  bool (*readLive)();
  // Optional: whether the running game can take a record read in the check
  // pass (a map whose file still reads). False, reported by the owner,
  // refuses the load before anything of the running game is replaced.
  bool (*liveCanTake)(const std::any& record) = nullptr;
  // Optional: the heap bytes a record holds beyond what its section in a
  // file takes (a text picture keeps its text laid out and drawn too), so
  // that what keeps records in memory counts what they really hold.
  int64_t (*heldBytes)(const std::any& record) = nullptr;
};

// Every entry must be set. False, and the first registration stays, when
// the part has an owner already.
bool registerSavedPart(SavedPartId id, const SavedPartOps& ops);
// The part's owner, or null while none registered it.
const SavedPartOps* savedPart(SavedPartId id);
// Forgets every owner (tests that build the registry themselves).
void clearSavedParts();

using SavedPartRecords = std::array<std::any, savedPartCount>;

// Empty records of every registered part (an empty value where none is).
SavedPartRecords makeEmptySavedParts();
// Copies of the running game's records.
SavedPartRecords copyLiveSavedParts();
// Writes one part's section; false when it has no owner, so that no save
// file is written without one of its sections.
bool writeSavedPart(SavedPartId id, const SavedPartRecords& records);
// Reads one part's section into a record or into the running game; a part
// without an owner cannot be read and counts as a section that does not fit.
bool readSavedPart(SavedPartId id, SavedPartRecords& records);
bool readLiveSavedPart(SavedPartId id);
// Every registered part's check of its record; stops at the first refusal.
bool livePartsCanTake(const SavedPartRecords& records);
// The heap bytes the records say they hold (0 for a part that does not say).
int64_t savedPartsHeldBytes(const SavedPartRecords& records);
void clearLiveSavedPart(SavedPartId id);
