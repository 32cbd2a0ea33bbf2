/*
 * Keeps one table of operations per saved part, filled by registerSavedPart and looked up through
 * savedPart, which every other function here uses, so a part whose flag is unset behaves as if it
 * had no owner. The functions that work on whole record sets loop over every id and skip
 * unregistered parts: their record stays an empty std::any, and they add nothing to a check or a
 * byte count.
 */
#include "state/saved_parts.h"

#include "state/save_buffer.h"

namespace {

// Indexed by SavedPartId; an entry counts only while its flag in registeredParts is set.
std::array<SavedPartOps, savedPartCount> owners{};
std::array<bool, savedPartCount> registeredParts{};

bool complete(const SavedPartOps& ops) {
  return ops.makeEmpty && ops.copyLive && ops.write && ops.read && ops.clearLive && ops.readLive;
}

bool valid(SavedPartId id) { return id >= 0 && id < savedPartCount; }

// A missing owner is made to look like a section that overran the save buffer, so a caller that
// checks the overrun flag refuses the file as it would a short one.
bool refuseRead() {
  saveBuffer.overrun = 1;
  return false;
}

}  // namespace

bool registerSavedPart(SavedPartId id, const SavedPartOps& ops) {
  if (!valid(id) || registeredParts[id] || !complete(ops)) return false;
  owners[id] = ops;
  registeredParts[id] = true;
  return true;
}

const SavedPartOps* savedPart(SavedPartId id) { return valid(id) && registeredParts[id] ? &owners[id] : nullptr; }

// Only the flags are cleared: the old ops stay in owners, but savedPart no longer returns them,
// and the next registration overwrites them.
void clearSavedParts() { registeredParts.fill(false); }

SavedPartRecords makeEmptySavedParts() {
  SavedPartRecords records;
  for (int id = 0; id < savedPartCount; ++id) {
    if (const SavedPartOps* ops = savedPart(static_cast<SavedPartId>(id))) records[id] = ops->makeEmpty();
  }
  return records;
}

SavedPartRecords copyLiveSavedParts() {
  SavedPartRecords records;
  for (int id = 0; id < savedPartCount; ++id) {
    if (const SavedPartOps* ops = savedPart(static_cast<SavedPartId>(id))) records[id] = ops->copyLive();
  }
  return records;
}

bool writeSavedPart(SavedPartId id, const SavedPartRecords& records) {
  const SavedPartOps* ops = savedPart(id);
  return ops && ops->write(records[id]);
}

bool readSavedPart(SavedPartId id, SavedPartRecords& records) {
  const SavedPartOps* ops = savedPart(id);
  if (!ops) return refuseRead();
  // A record left empty, for example by makeEmptySavedParts while the part had no owner, is first
  // given the owner's empty record so that read always fills a value of the owner's own type.
  if (!records[id].has_value()) records[id] = ops->makeEmpty();
  return ops->read(records[id]);
}

bool readLiveSavedPart(SavedPartId id) {
  const SavedPartOps* ops = savedPart(id);
  return ops ? ops->readLive() : refuseRead();
}

bool livePartsCanTake(const SavedPartRecords& records) {
  for (int id = 0; id < savedPartCount; ++id) {
    const SavedPartOps* ops = savedPart(static_cast<SavedPartId>(id));
    // A part without a liveCanTake check accepts any record.
    if (ops && ops->liveCanTake && !ops->liveCanTake(records[id])) return false;
  }
  return true;
}

int64_t savedPartsHeldBytes(const SavedPartRecords& records) {
  int64_t bytes = 0;
  for (int id = 0; id < savedPartCount; ++id) {
    const SavedPartOps* ops = savedPart(static_cast<SavedPartId>(id));
    if (ops && ops->heldBytes) bytes += ops->heldBytes(records[id]);
  }
  return bytes;
}

void clearLiveSavedPart(SavedPartId id) {
  if (const SavedPartOps* ops = savedPart(id)) ops->clearLive();
}
