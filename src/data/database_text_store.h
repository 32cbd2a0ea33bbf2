#pragma once
// The texts of one database type: a row of text slots over one byte store.
// A slot holds where its bytes lie in the store; a text ends at its first
// zero byte, as every database reader takes it, so a loader may copy a
// file's stored bytes as they are and the cut happens when a text is read.
// Replacing a text appends its bytes and leaves the old ones unused; the
// store is compacted when the unused bytes outgrow the used ones.
//
// A store may also look at bytes it does not hold (a database file's
// records, shared by every type read from it): offsets below the size of
// that view point into it, the store's own bytes follow after it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/load_arena.h"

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
  explicit DatabaseTextStore(std::shared_ptr<LoadArena> arena) : slots_(ArenaAllocator<Slot>(std::move(arena))) {}

  size_t size() const { return slots_.size(); }

  std::string_view get(size_t slot) const {
    const Slot& s = slots_[slot];
    const char* start = s.offset < viewSize_ ? view_ + s.offset : bytes_.data() + (s.offset - viewSize_);
    return std::string_view(start, cutLength(start, s.length));
  }
  void set(size_t slot, std::string_view text);

  // No slots, no bytes, no view; the slots' allocator stays.
  void clear() {
    slots_.clear();
    bytes_.clear();
    unusedBytes_ = 0;
    view_ = nullptr;
    viewSize_ = 0;
    viewOwner_.reset();
  }
  // Slots added at the end or in the middle hold empty texts.
  void resize(size_t count) { slots_.resize(count, Slot{}); }
  void insert(size_t position, size_t count);
  void erase(size_t position, size_t count);
  void reserve(size_t slots, size_t bytes) {
    slots_.reserve(slots);
    bytes_.reserve(bytes);
  }

  // For loaders, which fill the slots in order: a new slot at the end over
  // `length` stored bytes (a terminating zero among them is allowed).
  void appendStored(const char* stored, size_t length) {
    if (endOffset() + length > kMaxStoreBytes) compactFor(length);
    slots_.push_back(Slot{static_cast<uint32_t>(endOffset()), static_cast<uint32_t>(length)});
    bytes_.append(stored, length);
  }

  // For the reader of database files, which leaves each text where it lies
  // in the file's records (the numbers and lengths between the texts stay
  // there too): a new slot at the end over bytes [offset, offset + length)
  // of the block that viewStored then names. Only for an empty store.
  void appendSlot(size_t offset, size_t length) {
    slots_.push_back(Slot{static_cast<uint32_t>(offset), static_cast<uint32_t>(length)});
  }
  // `count` new slots at the end, unset, for the reader to fill in order.
  Slot* appendSlots(size_t count) {
    const size_t old = slots_.size();
    slots_.resize(old + count);
    return slots_.data() + old;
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

  static size_t cutLength(const char* start, uint32_t length);
  // Drops the unused bytes (and the view); throws std::length_error when
  // `extra` more bytes still would not fit.
  void compactFor(size_t extra);
  size_t endOffset() const { return viewSize_ + bytes_.size(); }
  bool holds(const char* text) const {
    return (text >= bytes_.data() && text < bytes_.data() + bytes_.size()) ||
           (text >= view_ && text < view_ + viewSize_);
  }

  std::string bytes_;
  std::vector<Slot, ArenaAllocator<Slot>> slots_;
  size_t unusedBytes_ = 0;
  const char* view_ = nullptr;
  uint32_t viewSize_ = 0;
  std::shared_ptr<const void> viewOwner_;
};
