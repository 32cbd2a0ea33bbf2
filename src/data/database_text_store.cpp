/*
 * Implements DatabaseTextStore: texts as slots over one byte string, long texts kept apart in
 * strings of their own, and compaction of replaced bytes. A store filled as records gets every
 * slot from makeSlots, which each changing call runs first. Slot offsets below viewSize_ point
 * into the viewed block and higher ones into bytes_, so compaction and ownView must rewrite or
 * keep them together. databaseTextBytesCopied adds up every byte these methods copy.
 */
#include "data/database_text_store.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/long_work.h"

uint64_t databaseTextBytesCopied = 0;

namespace {
// The length of `text` up to its first zero byte, as a store reads it.
size_t visibleLength(std::string_view text) {
  // memchr is not called on an empty view, whose data pointer may be null.
  const void* zero = text.empty() ? nullptr : std::memchr(text.data(), 0, text.size());
  return zero ? static_cast<size_t>(static_cast<const char*>(zero) - text.data()) : text.size();
}
}  // namespace

size_t DatabaseTextStore::cutLength(const char* start, uint32_t length) {
  if (length == 0) return 0;
  const void* zero = std::memchr(start, 0, length);
  return zero ? static_cast<size_t>(static_cast<const char*>(zero) - start) : length;
}

// Every slot is computed from records_ before records_ is cleared, since cellOfRecord reads it;
// the offsets still point into the view and bytes_, so no text moves.
void DatabaseTextStore::makeSlots() {
  if (records_.empty()) return;
  const size_t cells = recordCells_;
  slots_.resize(records_.size() * cells);
  for (size_t record = 0; record < records_.size(); ++record)
    for (size_t cell = 0; cell < cells; ++cell) slots_[record * cells + cell] = cellOfRecord(record, cell);
  records_.clear();
  records_.shrink_to_fit();
}

bool DatabaseTextStore::holds(const char* text) const {
  // A text inside the view also counts, as compaction drops the view.
  if ((text >= bytes_.data() && text < bytes_.data() + bytes_.size()) || (text >= view_ && text < view_ + viewSize_))
    return true;
  for (const std::string& own : longTexts_)
    if (!own.empty() && text >= own.data() && text < own.data() + own.size()) return true;
  return false;
}

void DatabaseTextStore::dropLongText(Slot s) {
  if (!apart(s)) return;
  // Swapping with an empty string frees the text's memory; its index is reused by the next
  // placeApart.
  std::string().swap(longTexts_[s.offset]);
  freeLongTexts_.push_back(s.offset);
}

std::string& DatabaseTextStore::placeApart(size_t slot, size_t reserve) {
  uint32_t index = 0;
  if (freeLongTexts_.empty()) {
    index = static_cast<uint32_t>(longTexts_.size());
    longTexts_.emplace_back();
  } else {
    index = freeLongTexts_.back();
    freeLongTexts_.pop_back();
  }
  slots_[slot] = Slot{index, kApart};
  std::string& own = longTexts_[index];
  own.reserve(reserve);
  return own;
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
  // The old text's bytes stay in bytes_ as unused, and a long text's string is freed.
  if (apart(slots_[slot])) {
    dropLongText(slots_[slot]);
  } else {
    unusedBytes_ += slots_[slot].length;
  }
  slots_[slot] = Slot{};
  if (text.empty()) return;
  databaseTextBytesCopied += text.size();
  if (text.size() >= kLongTextBytes) {
    // A text apart is returned whole by textOf, so it is cut at its first zero here.
    text = text.substr(0, visibleLength(text));
    placeApart(slot, text.size()).assign(text);
    return;
  }
  // Rewriting many texts must not let the store grow without bound.
  if ((unusedBytes_ > 4096 && unusedBytes_ > endOffset() / 2) || endOffset() + text.size() > kMaxStoreBytes)
    compactFor(text.size());
  slots_[slot] = Slot{static_cast<uint32_t>(endOffset()), static_cast<uint32_t>(text.size())};
  bytes_.append(text);
}

size_t DatabaseTextStore::length(size_t slot) const {
  // A slot apart is read directly; in a store of records, get finds the text through the record.
  if (records_.empty() && apart(slots_[slot])) return longTexts_[slots_[slot].offset].size();
  return get(slot).size();
}

DatabaseTextStore::Append DatabaseTextStore::append(size_t slot, std::string_view text, size_t maxLength) {
  makeSlots();
  text = text.substr(0, visibleLength(text));
  if (text.empty()) return Append::appended;
  const size_t old = length(slot);
  // Written without adding, so it cannot overflow: old 10, maxLength 12 and 3 added bytes give 3 >
  // 2, tooLong.
  if (old > maxLength || text.size() > maxLength - old) return Append::tooLong;
  // The added text may lie in this store, even in the text it is added to.
  std::string copy;
  if (holds(text.data())) {
    copy.assign(text);
    text = copy;
  }
  const size_t joined = old + text.size();
  // A short result is rebuilt whole and stored through set, which handles unused bytes and
  // compaction.
  if (!apart(slots_[slot]) && joined < kLongTextBytes) {
    std::string whole;
    whole.reserve(joined);
    whole.append(get(slot)).append(text);
    set(slot, whole);
    return Append::appended;
  }
  if (!apart(slots_[slot])) {
    // Moved apart once; from now on its appends grow it in place.
    const std::string_view before = get(slot);
    const Slot given = slots_[slot];
    std::string moved;
    moved.reserve(std::min(maxLength, std::max(joined, 2 * old)));
    moved.assign(before);
    databaseTextBytesCopied += old;
    // placeApart leaves bytes_ untouched, so `before` still points at the old text while it is
    // copied.
    placeApart(slot, 0).swap(moved);
    unusedBytes_ += given.length;
  }
  std::string& own = longTexts_[slots_[slot].offset];
  if (own.capacity() < joined) {
    // Grown by doubling, so that each byte is moved a bounded number of
    // times, but never past the longest the text may become.
    std::string grown;
    // Example: a capacity of 64 KiB and 70 KiB needed reserve min(maxLength, 128 KiB).
    grown.reserve(std::min(maxLength, std::max(joined, 2 * own.capacity())));
    grown.assign(own);
    databaseTextBytesCopied += own.size();
    own.swap(grown);
  }
  // In pieces, looking for a close between them as long text work does.
  for (size_t done = 0; done < text.size();) {
    // The first piece is always added; a stop after it cuts the text back to its old length, so
    // the cell is as it was.
    if (done > 0 && longWorkMustStop()) {
      own.resize(old);
      return Append::stopped;
    }
    const size_t piece = std::min(kLongWorkPieceBytes, text.size() - done);
    own.append(text.data() + done, piece);
    databaseTextBytesCopied += piece;
    done += piece;
  }
  return Append::appended;
}

void DatabaseTextStore::insert(size_t position, size_t count) {
  makeSlots();
  slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(position), count, Slot{});
}

void DatabaseTextStore::erase(size_t position, size_t count) {
  makeSlots();
  auto first = slots_.begin() + static_cast<std::ptrdiff_t>(position);
  // Texts apart are freed; other removed texts leave their bytes in bytes_ as unused.
  for (auto it = first; it != first + static_cast<std::ptrdiff_t>(count); ++it) {
    if (apart(*it)) {
      dropLongText(*it);
    } else {
      unusedBytes_ += it->length;
    }
  }
  slots_.erase(first, first + static_cast<std::ptrdiff_t>(count));
}

void DatabaseTextStore::compactFor(size_t extra) {
  std::string kept;
  size_t used = 0;
  for (size_t i = 0; i < slots_.size(); ++i)
    if (!apart(slots_[i])) used += get(i).size();
  // Thrown before anything changes, so the store stays as it was.
  if (used + extra > kMaxStoreBytes) throw std::length_error("database texts exceed the text store");
  kept.reserve(used + extra);
  databaseTextBytesCopied += used;
  for (size_t i = 0; i < slots_.size(); ++i) {
    // Long texts stay where they lie.
    if (apart(slots_[i])) continue;
    const std::string_view text = get(i);
    slots_[i] = Slot{static_cast<uint32_t>(kept.size()), static_cast<uint32_t>(text.size())};
    kept.append(text);
  }
  // The viewed bytes were copied into kept too, so the view can be let go and every offset now
  // counts from the start of bytes_.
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
  // Compares texts as get gives them, so the same texts held in slots, records, a view or apart
  // are equal.
  for (size_t i = 0; i < size(); ++i)
    if (get(i) != other.get(i)) return false;
  return true;
}
