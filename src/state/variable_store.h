#pragma once
// The game's own variables: self variables of map events and of common
// events, the ten integer variable sets and the string variables. One
// global live store; every save snapshot holds another.
//
// Every game value is reached through the storage-location operations
// below: a signed 32-bit code names the value (storage_location.h has the
// code ranges). No other code decodes a storage location.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/refused_writes.h"

struct SystemState;
struct Database;

struct VariableStore {
  // The system state whose fields back the system variables of this store.
  SystemState* linkedSystemState = nullptr;
  // One-shot map id for map-event self variables, -1 none: a caller acting
  // for a running event sets it right before a read or write.
  int32_t mapOverride = -1;
  // [map id][event id][slot]; grown on write, absent entries read 0.
  std::vector<std::vector<std::vector<int32_t>>> mapSelfVariables;
  // Set 0 the normal variables, sets 1-9 the spare sets.
  std::vector<std::vector<int32_t>> variableSets;
  std::vector<std::string> stringVariables;
  // Per common event 100 integer self slots (slots 5-9 unused here) ...
  std::vector<std::vector<int32_t>> commonSelfInts;
  // ... and 5 texts: self slots 5-9.
  std::vector<std::vector<std::string>> commonSelfStrings;
  // Bytes the texts in stringVariables and commonSelfStrings hold together
  // (heldBytesOfText), kept by every change this store makes (counted
  // afresh after a load), so the bound on them costs no walk over the texts.
  int64_t heldTextBytes = 0;

  // Linked to the global systemState and reset to a new game.
  VariableStore();

  // `database` stands for the live Changeable Database (a snapshot's copy);
  // it affects only Changeable Database cells.
  bool isNumericLocation(int32_t code) const;
  int32_t readLocationInt(int32_t code, Database* database = nullptr);
  void writeLocationInt(int32_t code, int32_t value, Database* database = nullptr);
  std::string readLocationString(int32_t code, Database* database = nullptr);
  void writeLocationString(int32_t code, Database* database, const std::string& text);
  // Whether a text holding `oldHeld` bytes may come to hold `newHeld`
  // within the bound; true updates heldTextBytes, false notes the refusal.
  bool makeTextRoom(size_t oldHeld, size_t newHeld);
  // The address of the integer behind a code, for the common-event
  // pre-pass; null where there is none. `commonEvent` is the index of the
  // common event being prepared (-1 none).
  int32_t* resolveLocationPointer(int32_t code, int32_t commonEvent);
  // The cell of a variable-set code (2,000,000 range), null for any other
  // code or one past its set. Inline: the interpreter's commands read and
  // write these cells more than anything else.
  int32_t* variableSetCell(int32_t code) {
    if (code < 2'000'000 || code > 2'999'999) return nullptr;
    const auto set = static_cast<size_t>((code - 2'000'000) / 100'000);
    const auto index = static_cast<size_t>(code % 100'000);
    if (set >= variableSets.size() || index >= variableSets[set].size()) return nullptr;
    return &variableSets[set][index];
  }
};

extern VariableStore variableStore;

// The most bytes the string variables and common-event self texts of one
// store may hold together: 512 MiB, eight texts of the longest a string
// operation makes and thousands of times what games keep there, so only a
// script that makes texts without end meets it, long before the memory
// runs out. A write past it stores nothing and is noted as refused; a
// write that does not grow the total is never refused.
inline constexpr int64_t kMaxHeldTextBytes = int64_t{512} << 20;
int64_t heldTextByteLimit();
// For tests; a value of 0 or less restores kMaxHeldTextBytes.
void setHeldTextByteLimit(int64_t bytes);

// A write refused for the bound sets kHeldTextsRefused in refusedWrites
// until someone takes it: the interpreter reports it for the command that
// made it.
inline bool takeHeldTextRefusal() {
  const bool refused = (refusedWrites & kHeldTextsRefused) != 0;
  refusedWrites &= static_cast<uint8_t>(~kHeldTextsRefused);
  return refused;
}

// The bytes of the texts heldTextBytes stands for, counted afresh.
int64_t countHeldTextBytes(const VariableStore& store);

// The memory a text holds: its whole buffer, which outgrows its length when
// a shorter text is copied into a longer one's place. A short text kept
// inside the string itself counts its length.
int64_t heldBytesOfText(const std::string& text);
// What `target` holds once storeHeldText put a text of `newSize` bytes in.
int64_t heldBytesOnceStored(const std::string& target, size_t newSize);
// Copies `text` into `target`, giving back a buffer the text would leave
// mostly empty, so what the bound counts is the memory held.
void storeHeldText(std::string& target, const std::string& text);

// Bumped whenever the integer cells of a store may have moved (a store
// set up, reset or read from a save). Whoever keeps the address of a
// variable or self-variable cell keeps the generation it saw and stops
// using the address when this differs.
extern uint32_t variableStorageGeneration;
inline void noteVariableStorageChange() { ++variableStorageGeneration; }

void initVariableStore(VariableStore& store);
// Back to a new game: sets sized from System Database types 14-23, one
// self list per common event.
void resetVariableStore(VariableStore& store);
// Common events added while the game runs get their self variables: every
// common event below `count` has its 100 integers and 5 texts. Values stay,
// and full rows keep their storage, which the speed-up pass binds to.
void growCommonSelfRows(VariableStore& store, size_t count);

// Save section of the variables, on the global saveBuffer.
void writeVariableStore(const VariableStore& store);
// `live`: the live store is being loaded, so the saved random state is
// handed to the generator. False on a count out of bounds or a short
// buffer (overrun set); the store may then hold a partly read state.
bool readVariableStore(VariableStore& store, bool live);
// The live load of a section that `staged` was read from already (the
// section ending at `end`): the random state is handed on and the values
// taken over, without reading them again.
bool takeVariableStore(VariableStore& store, VariableStore&& staged, int32_t end);
