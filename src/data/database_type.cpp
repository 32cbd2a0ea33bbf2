#include <algorithm>

#include "data/database_model.h"

DatabaseType::DatabaseType() { texts_.resize(1); }

int DatabaseType::numberCount() const {
  return static_cast<int>(std::count_if(fieldKinds.begin(), fieldKinds.end(), isNumberKind));
}

int DatabaseType::textCount() const {
  return static_cast<int>(std::count_if(fieldKinds.begin(), fieldKinds.end(), isTextKind));
}

DatabaseEntry DatabaseType::entry(size_t d) const {
  DatabaseEntry copy;
  copy.numbers.assign(numbers(d), numbers(d) + numberCells_);
  copy.strings.resize(static_cast<size_t>(textCells_));
  for (size_t i = 0; i < copy.strings.size(); ++i) copy.strings[i] = text(d, i);
  return copy;
}

void DatabaseType::setEntry(size_t d, const DatabaseEntry& entry) {
  std::copy_n(entry.numbers.begin(), std::min(entry.numbers.size(), static_cast<size_t>(numberCells_)), numbers(d));
  for (size_t i = 0; i < entry.strings.size() && i < static_cast<size_t>(textCells_); ++i)
    setText(d, i, entry.strings[i]);
}

void DatabaseType::setFieldKinds(std::vector<int32_t> kinds) {
  fieldKinds = std::move(kinds);
  reshape(numberCount(), textCount());
}

void DatabaseType::reshape(int numberCells, int textCells) {
  if (numberCells == numberCells_ && textCells == textCells_) return;
  const size_t oldNumbers = static_cast<size_t>(numberCells_);
  const size_t newNumbers = static_cast<size_t>(numberCells);
  std::vector<int32_t, ArenaAllocator<int32_t>> numbers(entryCount_ * newNumbers, 0);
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
  numbers_.resize(count * static_cast<size_t>(numberCells_), 0);
  texts_.resize(count * static_cast<size_t>(textCells_));
  entryCount_ = count;
}

void DatabaseType::insertEntries(size_t position, size_t count) {
  const size_t n = static_cast<size_t>(numberCells_);
  numbers_.insert(numbers_.begin() + static_cast<std::ptrdiff_t>(position * n), count * n, 0);
  texts_.insert(position * static_cast<size_t>(textCells_), count * static_cast<size_t>(textCells_));
  entryCount_ += count;
}

void DatabaseType::eraseEntries(size_t position, size_t count) {
  const size_t n = static_cast<size_t>(numberCells_);
  auto first = numbers_.begin() + static_cast<std::ptrdiff_t>(position * n);
  numbers_.erase(first, first + static_cast<std::ptrdiff_t>(count * n));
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
  numberCells_ = numberCells;
  textCells_ = textCells;
  entryCount_ = count;
  // The reader writes every number; a refused type is dropped whole.
  numbers_ = std::vector<int32_t, ArenaAllocator<int32_t>>(ArenaAllocator<int32_t>(arena));
  numbers_.resize(count * static_cast<size_t>(numberCells));
  texts_ = DatabaseTextStore(arena);
}

bool DatabaseType::operator==(const DatabaseType& other) const {
  return fieldKinds == other.fieldKinds && formatValue == other.formatValue && dataNameMode == other.dataNameMode &&
         numberCells_ == other.numberCells_ && textCells_ == other.textCells_ && entryCount_ == other.entryCount_ &&
         numbers_ == other.numbers_ && texts_ == other.texts_;
}
