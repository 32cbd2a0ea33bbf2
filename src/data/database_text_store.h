#pragma once
// The texts of one database type: a row of text slots over one byte store.
// A slot holds where its bytes lie in the store; a text ends at its first
// zero byte, as every database reader takes it, so a loader may copy a
// file's stored bytes as they are and the cut happens when a text is read.
// Replacing a text appends its bytes and leaves the old ones unused; the
// store is compacted when the unused bytes outgrow the used ones.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class DatabaseTextStore {
 public:
  size_t size() const { return slots_.size(); }

  std::string_view get(size_t slot) const {
    const Slot& s = slots_[slot];
    const char* start = bytes_.data() + s.offset;
    return std::string_view(start, cutLength(start, s.length));
  }
  void set(size_t slot, std::string_view text);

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
    if (bytes_.size() + length > kMaxStoreBytes) compactFor(length);
    slots_.push_back(Slot{static_cast<uint32_t>(bytes_.size()), static_cast<uint32_t>(length)});
    bytes_.append(stored, length);
  }

  // For the reader of database files, which keeps each text where it lies
  // in one copy of the type's records (the numbers and lengths between the
  // texts come along, which costs less than copying every text apart): a
  // new slot at the end over bytes [offset, offset + length) of the block
  // that adoptStored then brings in.
  void appendSlot(size_t offset, size_t length) {
    slots_.push_back(Slot{static_cast<uint32_t>(offset), static_cast<uint32_t>(length)});
  }
  void adoptStored(const char* stored, size_t size) {
    if (size > kMaxStoreBytes) throw std::length_error("database texts exceed the text store");
    bytes_.assign(stored, size);
  }

  // Equal when every text is equal, wherever the bytes lie.
  bool operator==(const DatabaseTextStore& other) const;

 private:
  struct Slot {
    uint32_t offset = 0;
    uint32_t length = 0;
  };
  // Offsets are 32 bits: the store never grows past this.
  static constexpr size_t kMaxStoreBytes = 0xFFFFFFFFu;

  static size_t cutLength(const char* start, uint32_t length);
  // Drops the unused bytes; throws std::length_error when `extra` more
  // bytes still would not fit.
  void compactFor(size_t extra);

  std::string bytes_;
  std::vector<Slot> slots_;
  size_t unusedBytes_ = 0;
};
