#include "data/database_text_store.h"

#include <cstring>
#include <stdexcept>

size_t DatabaseTextStore::cutLength(const char* start, uint32_t length) {
  if (length == 0) return 0;
  const void* zero = std::memchr(start, 0, length);
  return zero ? static_cast<size_t>(static_cast<const char*>(zero) - start) : length;
}

void DatabaseTextStore::makeSlots() {
  if (records_.empty()) return;
  const size_t cells = recordCells_;
  slots_.resize(records_.size() * cells);
  for (size_t record = 0; record < records_.size(); ++record)
    for (size_t cell = 0; cell < cells; ++cell) slots_[record * cells + cell] = cellOfRecord(record, cell);
  records_.clear();
  records_.shrink_to_fit();
}

void DatabaseTextStore::set(size_t slot, std::string_view text) {
  makeSlots();
  // A text taken from this store would move under a compaction.
  const bool inside = !text.empty() && holds(text.data());
  if (inside) {
    const std::string copy(text);
    set(slot, copy);
    return;
  }
  unusedBytes_ += slots_[slot].length;
  slots_[slot] = Slot{};
  if (text.empty()) return;
  // Rewriting many texts must not let the store grow without bound.
  if ((unusedBytes_ > 4096 && unusedBytes_ > endOffset() / 2) || endOffset() + text.size() > kMaxStoreBytes)
    compactFor(text.size());
  slots_[slot] = Slot{static_cast<uint32_t>(endOffset()), static_cast<uint32_t>(text.size())};
  bytes_.append(text);
}

void DatabaseTextStore::insert(size_t position, size_t count) {
  makeSlots();
  slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(position), count, Slot{});
}

void DatabaseTextStore::erase(size_t position, size_t count) {
  makeSlots();
  auto first = slots_.begin() + static_cast<std::ptrdiff_t>(position);
  for (auto it = first; it != first + static_cast<std::ptrdiff_t>(count); ++it) unusedBytes_ += it->length;
  slots_.erase(first, first + static_cast<std::ptrdiff_t>(count));
}

void DatabaseTextStore::compactFor(size_t extra) {
  std::string kept;
  size_t used = 0;
  for (size_t i = 0; i < slots_.size(); ++i) used += get(i).size();
  if (used + extra > kMaxStoreBytes) throw std::length_error("database texts exceed the text store");
  kept.reserve(used + extra);
  for (size_t i = 0; i < slots_.size(); ++i) {
    const std::string_view text = get(i);
    slots_[i] = Slot{static_cast<uint32_t>(kept.size()), static_cast<uint32_t>(text.size())};
    kept.append(text);
  }
  bytes_ = std::move(kept);
  unusedBytes_ = 0;
  view_ = nullptr;
  viewSize_ = 0;
  viewOwner_.reset();
}

void DatabaseTextStore::ownView() {
  if (viewSize_ == 0) return;
  // The view's bytes come first, so every offset stays as it is.
  std::string own;
  own.reserve(viewSize_ + bytes_.size());
  own.append(view_, viewSize_);
  own.append(bytes_);
  bytes_ = std::move(own);
  view_ = nullptr;
  viewSize_ = 0;
  viewOwner_.reset();
}

bool DatabaseTextStore::operator==(const DatabaseTextStore& other) const {
  if (size() != other.size()) return false;
  for (size_t i = 0; i < size(); ++i)
    if (get(i) != other.get(i)) return false;
  return true;
}
