#pragma once
// The map's events filed by the cell they stand in, so that the step test
// looks at the few events near its target instead of every event on the
// map. Cells are hashed into a table about twice the event count; a bucket
// may hold events of other cells, so a reader still tests each event it is
// handed. The file is rebuilt from the event list whenever that list, the
// map size or a position changed behind its back (cell_coordinate.h).

#include <cstddef>
#include <cstdint>
#include <vector>

struct Game_Character;
struct Game_Event;

struct EventCellIndex {
  // What the file was built or last refiled for.
  const Game_Event* list = nullptr;
  size_t count = 0;
  int64_t halfWidth = 0;
  int64_t halfHeight = 0;
  uint64_t writesSeen = 0;
  bool built = false;
  int32_t shift = 64;  // 64 - log2 of the bucket count
  std::vector<int32_t> heads;   // first event of each bucket, -1 none
  std::vector<int32_t> next;    // the next event in the same bucket, -1 none
  std::vector<int32_t> prev;    // the one before, -1 for the first
  std::vector<int32_t> bucket;  // the bucket each event is filed in

  EventCellIndex() = default;
  // A copied or moved map files its own events afresh.
  EventCellIndex(const EventCellIndex&) {}
  EventCellIndex(EventCellIndex&&) noexcept {}
  EventCellIndex& operator=(const EventCellIndex&) {
    built = false;
    return *this;
  }
  EventCellIndex& operator=(EventCellIndex&&) noexcept {
    built = false;
    return *this;
  }
  ~EventCellIndex() = default;
};

// The map's event file, brought up to date; null on a map without cells
// (positions there do not wrap, and readers scan the list instead).
const EventCellIndex* currentEventCells();

// Refiles a map event whose cell the step code just changed. Nothing for
// the hero and the followers, or when the file is out of date anyway.
void refileEventCell(const Game_Character& character);

// The bucket of a cell (column 0 .. 2W - 1, row 0 .. 2H - 1).
inline size_t eventCellBucket(const EventCellIndex& index, int64_t column, int64_t row) {
  const uint64_t key = static_cast<uint64_t>(row) * static_cast<uint64_t>(index.halfWidth) + static_cast<uint64_t>(column);
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> index.shift);
}

// Calls visit(event index) for every event filed in the cell's bucket:
// all the events standing there, and perhaps some others.
template <typename Visit>
bool anyEventInBucket(const EventCellIndex& index, int64_t column, int64_t row, Visit&& visit) {
  for (int32_t i = index.heads[eventCellBucket(index, column, row)]; i >= 0; i = index.next[static_cast<size_t>(i)])
    if (visit(static_cast<size_t>(i))) return true;
  return false;
}
