#pragma once
// The texts of one database type: a row of text slots over one byte store.
// A slot holds where its bytes lie in the store; a text ends at its first
// zero byte, as every database reader takes it, so a loader may copy a
// file's stored bytes as they are and the cut happens when a text is read.
// Replacing a text appends its bytes and leaves the old ones unused; the
// store is compacted when the unused bytes outgrow the used ones.
//
// A long text (kLongTextBytes or more, as a script builds by appending to
// one cell) lies apart in a string of its own: an append grows that string
// in place, so appending costs what it adds and never moves the store's
// other bytes, and compaction never copies it.
//
// A store may also look at bytes it does not hold (a database file's
// records, shared by every type read from it): offsets below the size of
// that view point into it, the store's own bytes follow after it.
//
// A store a file's reader fills may hold no slots at all, only where each
// record's texts begin (a row of texts, each an int32 length and its
// bytes, as the file lays them out): a text is found by stepping over the
// ones before it in its row. That costs a loader a twentieth of the memory
// of a slot for every text; the first change of any text gives every text
// its slot.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/load_arena.h"

// Bytes the text stores have copied (texts stored or appended, texts moved
// by a compaction or a growing long text): what tests and benchmarks look
// at to tell appends that cost what they add from ones that copy the cell.
extern uint64_t databaseTextBytesCopied;

// A little-endian 32-bit value, as database files store numbers and text
// lengths, wherever it lies.
inline uint32_t littleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

class DatabaseTextStore {
 public:
  // Where a text's bytes lie. Not cleared when made: whoever adds slots
  // gives them their value.
  struct Slot {
    uint32_t offset;
    uint32_t length;
  };

  DatabaseTextStore() = default;
  // The slots come from `arena` (the loader's).
  explicit DatabaseTextStore(const std::shared_ptr<LoadArena>& arena)
      : slots_(ArenaAllocator<Slot>(arena)), records_(ArenaAllocator<uint32_t>(arena)) {}

  size_t size() const { return records_.empty() ? slots_.size() : records_.size() * recordCells_; }

  std::string_view get(size_t slot) const {
    return records_.empty() ? textOf(slots_[slot]) : textOf(cellOfRecord(slot / recordCells_, slot % recordCells_));
  }
  // Text `cell` of row `row`, in a store of rows of `rowCells` texts each.
  std::string_view get(size_t row, size_t cell, size_t rowCells) const {
    return records_.empty() ? textOf(slots_[row * rowCells + cell]) : textOf(cellOfRecord(row, cell));
  }
  void set(size_t slot, std::string_view text);
  // The length of text `slot` as get gives it.
  size_t length(size_t slot) const;

  enum class Append { appended, tooLong, stopped };
  // Adds `text` (up to its first zero byte) to the end of text `slot`:
  // tooLong, nothing changed, when the text would pass `maxLength`; stopped,
  // the text as it was, when a close is asked between the pieces of a long
  // append (core/long_work.h).
  Append append(size_t slot, std::string_view text, size_t maxLength);

  // No slots, no bytes, no view; the slots' allocator stays.
  void clear() {
    slots_.clear();
    records_.clear();
    bytes_.clear();
    longTexts_.clear();
    freeLongTexts_.clear();
    unusedBytes_ = 0;
    view_ = nullptr;
    viewSize_ = 0;
    viewOwner_.reset();
  }
  // Slots added at the end or in the middle hold empty texts.
  void resize(size_t count) {
    makeSlots();
    for (size_t i = count; i < slots_.size(); ++i) dropLongText(slots_[i]);
    slots_.resize(count, Slot{});
  }
  void insert(size_t position, size_t count);
  void erase(size_t position, size_t count);
  void reserve(size_t slots, size_t bytes) {
    slots_.reserve(slots);
    bytes_.reserve(bytes);
  }

  // For loaders, which fill the slots in order: a new slot at the end over
  // `length` stored bytes (a terminating zero among them is allowed).
  void appendStored(const char* stored, size_t length) {
    makeSlots();
    if (endOffset() + length > kMaxStoreBytes) compactFor(length);
    slots_.push_back(Slot{static_cast<uint32_t>(endOffset()), static_cast<uint32_t>(length)});
    bytes_.append(stored, length);
  }

  // For the reader of database files, which leaves each text where it lies
  // in the file's records (the numbers and lengths between the texts stay
  // there too): `count` new slots at the end, unset, for the reader to
  // fill in order with bytes of the block that viewStored then names.
  Slot* appendSlots(size_t count) {
    const size_t old = slots_.size();
    slots_.resize(old + count);
    return slots_.data() + old;
  }
  // For the same reader: `count` rows of `cells` texts each (cells > 0),
  // unset, for the reader to fill in order with the offset of each row's
  // first text in the block that viewStored then names. Only for an empty
  // store.
  uint32_t* appendRecords(size_t count, size_t cells) {
    recordCells_ = static_cast<uint32_t>(cells);
    records_.resize(count);
    return records_.data();
  }
  // The store looks at `size` bytes at `stored` without holding them: the
  // caller keeps them alive until shareView or ownView.
  void viewStored(const char* stored, size_t size) {
    if (size > kMaxStoreBytes) throw std::length_error("database texts exceed the text store");
    view_ = stored;
    viewSize_ = static_cast<uint32_t>(size);
  }
  // The viewed bytes are kept alive by `owner` from now on.
  void shareView(std::shared_ptr<const void> owner) {
    if (viewSize_ > 0) viewOwner_ = std::move(owner);
  }
  // The viewed bytes are copied into the store's own.
  void ownView();

  // Equal when every text is equal, wherever the bytes lie.
  bool operator==(const DatabaseTextStore& other) const;

 private:
  // Offsets are 32 bits: the store never grows past this.
  static constexpr size_t kMaxStoreBytes = 0xFFFFFFFFu;

 public:
  // A text this long lies apart (see the top of this file).
  static constexpr size_t kLongTextBytes = size_t{64} << 10;

 private:
  // The length of a slot whose text lies apart; its offset is the index
  // in longTexts_. No reader's slot has it: lengths come from int32 fields.
  static constexpr uint32_t kApart = 0xFFFFFFFFu;
  static bool apart(Slot s) { return s.length == kApart; }
  // A long text apart, its slot pointing at it; `reserve` bytes of room.
  std::string& placeApart(size_t slot, size_t reserve);
  // The text apart of a slot given up (none: nothing).
  void dropLongText(Slot s);

  static size_t cutLength(const char* start, uint32_t length);
  static uint32_t storedLength(const char* at) { return littleEndian32(reinterpret_cast<const uint8_t*>(at)); }
  const char* bytesAt(uint32_t offset) const {
    return offset < viewSize_ ? view_ + offset : bytes_.data() + (offset - viewSize_);
  }
  std::string_view textOf(Slot s) const {
    if (apart(s)) [[unlikely]]
      return longTexts_[s.offset];
    const char* start = bytesAt(s.offset);
    return std::string_view(start, cutLength(start, s.length));
  }
  // Where text `cell` of a record lies: past the cells before it.
  Slot cellOfRecord(size_t record, size_t cell) const {
    uint32_t offset = records_[record];
    const char* p = bytesAt(offset);
    for (size_t i = 0; i < cell; ++i) {
      const uint32_t skip = 4 + storedLength(p);
      p += skip;
      offset += skip;
    }
    return Slot{offset + 4, storedLength(p)};
  }
  // Gives every text of a store of records its slot.
  void makeSlots();
  // Drops the unused bytes (and the view); throws std::length_error when
  // `extra` more bytes still would not fit.
  void compactFor(size_t extra);
  size_t endOffset() const { return viewSize_ + bytes_.size(); }
  bool holds(const char* text) const;

  std::string bytes_;
  // The long texts; an empty one whose index is in freeLongTexts_ is unused.
  std::vector<std::string> longTexts_;
  std::vector<uint32_t> freeLongTexts_;
  std::vector<Slot, ArenaAllocator<Slot>> slots_;
  // Where each record's texts begin, when the store holds no slots.
  std::vector<uint32_t, ArenaAllocator<uint32_t>> records_;
  uint32_t recordCells_ = 0;
  size_t unusedBytes_ = 0;
  const char* view_ = nullptr;
  uint32_t viewSize_ = 0;
  std::shared_ptr<const void> viewOwner_;
};
