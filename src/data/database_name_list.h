#pragma once
// The names of a type's data entries. A game may name tens of thousands
// of entries; the loader leaves each name where it lies in the ".project"
// file's bytes (kept alive by the list) instead of making a text of each,
// and a name changed later gets bytes of its own, the others staying where
// they are.

#include <cstddef>
#include <iterator>
#include <memory>
#include <string_view>

#include "data/database_text_store.h"
#include "data/load_arena.h"

class DatabaseNameList {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    const_iterator(const DatabaseNameList* list, size_t index) : list_(list), index_(index) {}
    std::string_view operator*() const { return (*list_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    const DatabaseNameList* list_ = nullptr;
    size_t index_ = 0;
  };

  DatabaseNameList() = default;
  // `count` empty names.
  explicit DatabaseNameList(size_t count) { names_.resize(count); }
  // The loader's list: its slots come from `arena`.
  explicit DatabaseNameList(std::shared_ptr<LoadArena> arena) : names_(std::move(arena)) {}

  size_t size() const { return names_.size(); }
  bool empty() const { return names_.size() == 0; }
  std::string_view operator[](size_t index) const { return names_.get(index); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  void set(size_t index, std::string_view name) { names_.set(index, name); }
  void push_back(std::string_view name) {
    names_.resize(size() + 1);
    names_.set(size() - 1, name);
  }
  // Names added at the end are empty.
  void resize(size_t count) { names_.resize(count); }
  void clear() { names_.clear(); }
  template <class Iterator>
  void assign(Iterator first, Iterator last) {
    clear();
    for (; first != last; ++first) push_back(*first);
  }
  // `count` empty names before `position`.
  void insert(size_t position, size_t count) { names_.insert(position, count); }
  void erase(size_t position, size_t count) { names_.erase(position, count); }

  // For the loader, which fills the store in order.
  DatabaseTextStore& store() { return names_; }

  bool operator==(const DatabaseNameList& other) const { return names_ == other.names_; }

 private:
  DatabaseTextStore names_;
};
