#pragma once
// While it lives, one part of every save is written or read by operations a
// test changed; afterwards the parts are again those start-up registers.

#include "app/subsystem_links.h"
#include "state/saved_parts.h"

class SavedPartSwap {
 public:
  SavedPartSwap(SavedPartId id, void (*change)(SavedPartOps&)) {
    std::array<SavedPartOps, savedPartCount> ops{};
    for (int part = 0; part < savedPartCount; ++part) ops[part] = *savedPart(static_cast<SavedPartId>(part));
    change(ops[id]);
    clearSavedParts();
    for (int part = 0; part < savedPartCount; ++part) registerSavedPart(static_cast<SavedPartId>(part), ops[part]);
  }
  ~SavedPartSwap() {
    clearSavedParts();
    installSubsystemLinks();
  }
  SavedPartSwap(const SavedPartSwap&) = delete;
  SavedPartSwap& operator=(const SavedPartSwap&) = delete;
};
