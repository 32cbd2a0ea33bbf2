/*
 * Keeps a table of entries, each a fixed row of int32 numbers and a row of texts, stored as one
 * flat number array and one text store indexed by entry times row width plus cell. Numbers live
 * either in numbers_ or, after a load through viewNumbers, in borrowed file bytes found through a
 * byte offset per entry. reshape, resizeEntries, insertEntries and eraseEntries first call
 * ownNumbers to copy viewed numbers out. A load runs startEntries, then makeNumberBlock or
 * viewNumbers, then shareFileBytes or ownFileBytes.
 */
#include <algorithm>
#include <cstring>

#include "data/database_model.h"

DatabaseType::DatabaseType() { texts_.resize(1); }

int DatabaseType::numberCount() const {
  // Counts the kinds isNumberKind accepts; setFieldKinds uses this count as the number row width.
  return static_cast<int>(std::count_if(fieldKinds.begin(), fieldKinds.end(), isNumberKind));
}

int DatabaseType::textCount() const {
  return static_cast<int>(std::count_if(fieldKinds.begin(), fieldKinds.end(), isTextKind));
}

// Builds a standalone copy through number() and text(), so the result is the same whether numbers
// are owned or viewed.
DatabaseEntry DatabaseType::entry(size_t d) const {
  DatabaseEntry copy;
  copy.numbers.resize(static_cast<size_t>(numberCells_));
  for (size_t i = 0; i < copy.numbers.size(); ++i) copy.numbers[i] = number(d, i);
  copy.strings.resize(static_cast<size_t>(textCells_));
  for (size_t i = 0; i < copy.strings.size(); ++i) copy.strings[i] = text(d, i);
  return copy;
}

void DatabaseType::setEntry(size_t d, const DatabaseEntry& entry) {
  // Extra values in either row are dropped, and cells the entry lacks keep their current values:
  // with 3 number cells, a 5-number entry writes 3 cells and a 1-number entry writes only cell 0.
  std::copy_n(entry.numbers.begin(), std::min(entry.numbers.size(), static_cast<size_t>(numberCells_)), numbers(d));
  for (size_t i = 0; i < entry.strings.size() && i < static_cast<size_t>(textCells_); ++i)
    setText(d, i, entry.strings[i]);
}

void DatabaseType::setFieldKinds(std::vector<int32_t> kinds) {
  fieldKinds = std::move(kinds);
  // Existing entries keep the leading cells of each row when the widths change; see reshape.
  reshape(numberCount(), textCount());
}

void DatabaseType::reshape(int numberCells, int textCells) {
  // Unchanged widths leave the data as it is, so assigning the same kinds again copies nothing.
  if (numberCells == numberCells_ && textCells == textCells_) return;
  if (numberView_) ownNumbers();
  const size_t oldNumbers = static_cast<size_t>(numberCells_);
  const size_t newNumbers = static_cast<size_t>(numberCells);
  std::vector<int32_t, ArenaAllocator<int32_t>> numbers(entryCount_ * newNumbers, 0);
  // Each entry's old row goes to the front of its new row and the rest stays 0. Going from 3 to 5
  // cells, entry 1 moves from offset 3 to offset 5 and gains two zero cells; going from 5 to 3
  // drops the last two.
  for (size_t d = 0; d < entryCount_; ++d)
    std::copy_n(numbers_.data() + d * oldNumbers, std::min(oldNumbers, newNumbers), numbers.data() + d * newNumbers);
  const size_t oldTexts = static_cast<size_t>(textCells_);
  const size_t newTexts = static_cast<size_t>(textCells);
  DatabaseTextStore texts;
  texts.resize(entryCount_ * newTexts);
  for (size_t d = 0; d < entryCount_; ++d)
    for (size_t i = 0; i < std::min(oldTexts, newTexts); ++i) texts.set(d * newTexts + i, text(d, i));
  numbers_ = std::move(numbers);
  texts_ = std::move(texts);
  numberCells_ = numberCells;
  textCells_ = textCells;
}

void DatabaseType::resizeEntries(size_t count) {
  if (numberView_) ownNumbers();
  // Entries added at the end get zero numbers; entries at or past count are cut off.
  numbers_.resize(count * static_cast<size_t>(numberCells_), 0);
  texts_.resize(count * static_cast<size_t>(textCells_));
  entryCount_ = count;
}

void DatabaseType::insertEntries(size_t position, size_t count) {
  if (numberView_) ownNumbers();
  const size_t n = static_cast<size_t>(numberCells_);
  // Offsets are entry index times row width: with 3 number cells, inserting 2 entries at position
  // 2 adds 6 zeros starting at offset 6.
  numbers_.insert(numbers_.begin() + static_cast<std::ptrdiff_t>(position * n), count * n, 0);
  texts_.insert(position * static_cast<size_t>(textCells_), count * static_cast<size_t>(textCells_));
  entryCount_ += count;
}

void DatabaseType::eraseEntries(size_t position, size_t count) {
  if (numberView_) ownNumbers();
  const size_t n = static_cast<size_t>(numberCells_);
  auto first = numbers_.begin() + static_cast<std::ptrdiff_t>(position * n);
  numbers_.erase(first, first + static_cast<std::ptrdiff_t>(count * n));
  // Removes count whole rows from position on; position plus count must not pass entryCount_.
  texts_.erase(position * static_cast<size_t>(textCells_), count * static_cast<size_t>(textCells_));
  entryCount_ -= count;
}

void DatabaseType::copyEntry(size_t target, size_t source) {
  if (target == source) return;
  std::copy_n(numbers(source), numberCells_, numbers(target));
  for (size_t i = 0; i < static_cast<size_t>(textCells_); ++i) setText(target, i, text(source, i));
}

void DatabaseType::clearEntry(size_t d) {
  std::fill_n(numbers(d), numberCells_, 0);
  for (size_t i = 0; i < static_cast<size_t>(textCells_); ++i) setText(d, i, {});
}

void DatabaseType::startEntries(int numberCells, int textCells, size_t count,
                                const std::shared_ptr<LoadArena>& arena) {
  // Sets the widths and count for a load but leaves no numbers stored; makeNumberBlock or
  // viewNumbers must follow before any number is read. Both number arrays and the text store draw
  // from the load arena.
  numberCells_ = numberCells;
  textCells_ = textCells;
  entryCount_ = count;
  numbers_ = std::vector<int32_t, ArenaAllocator<int32_t>>(ArenaAllocator<int32_t>(arena));
  numberView_ = nullptr;
  numberPlaces_ = std::vector<uint32_t, ArenaAllocator<uint32_t>>(ArenaAllocator<uint32_t>(arena));
  numberViewOwner_.reset();
  texts_ = DatabaseTextStore(arena);
}

int32_t* DatabaseType::makeNumberBlock() {
  numberView_ = nullptr;
  numberPlaces_.clear();
  numberViewOwner_.reset();
  // Returns a block of entryCount_ times numberCells_ values for the caller to fill in entry
  // order.
  numbers_.resize(entryCount_ * static_cast<size_t>(numberCells_));
  return numbers_.data();
}

uint32_t* DatabaseType::viewNumbers(const uint8_t* base) {
  // Numbers are then read from base at the byte offset the caller writes into the returned array,
  // one per entry. base must stay valid until shareFileBytes keeps its owner or ownFileBytes
  // copies the numbers out.
  numberView_ = base;
  numberPlaces_.resize(entryCount_);
  return numberPlaces_.data();
}

void DatabaseType::shareFileBytes(const std::shared_ptr<const void>& owner) {
  // The owner is held for the numbers only while they are viewed; the text store is handed the
  // owner either way.
  if (numberView_) numberViewOwner_ = owner;
  texts_.shareView(owner);
}

void DatabaseType::ownFileBytes() {
  if (numberView_) ownNumbers();
  texts_.ownView();
}

void DatabaseType::ownNumbers() {
  // Copies of this type may look at the same bytes; each owns its own
  // numbers when it first changes one.
  std::vector<int32_t, ArenaAllocator<int32_t>> owned(entryCount_ * static_cast<size_t>(numberCells_));
  // Each int32 takes 4 bytes, so 5 cells copy 20 bytes from each entry's offset.
  const size_t entryBytes = 4 * static_cast<size_t>(numberCells_);
  for (size_t d = 0; d < entryCount_; ++d)
    std::memcpy(owned.data() + d * static_cast<size_t>(numberCells_), numberView_ + numberPlaces_[d], entryBytes);
  numbers_ = std::move(owned);
  numberView_ = nullptr;
  numberPlaces_ = std::vector<uint32_t, ArenaAllocator<uint32_t>>();
  numberViewOwner_.reset();
}

namespace {

// Equal when every number is equal, wherever the numbers lie.
bool sameNumbers(const DatabaseType& a, const DatabaseType& b) {
  // Reads through number() on both sides, so viewed and owned numbers compare alike. The caller
  // must already have checked that both tables have the same entry count and width.
  for (size_t d = 0; d < a.entryCount(); ++d)
    for (size_t i = 0; i < static_cast<size_t>(a.numberCells()); ++i)
      if (a.number(d, i) != b.number(d, i)) return false;
  return true;
}

}  // namespace

bool DatabaseType::operator==(const DatabaseType& other) const {
  // The widths and count come before sameNumbers, and && stops at the first difference, so
  // sameNumbers never indexes past either table.
  return fieldKinds == other.fieldKinds && formatValue == other.formatValue && dataNameMode == other.dataNameMode &&
         numberCells_ == other.numberCells_ && textCells_ == other.textCells_ && entryCount_ == other.entryCount_ &&
         sameNumbers(*this, other) && texts_ == other.texts_;
}
