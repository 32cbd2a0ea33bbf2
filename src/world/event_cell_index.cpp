/*
 * Keeps the map's events filed in hashed buckets. Each bucket is a doubly linked list held in
 * parallel arrays indexed by position in the event list. currentEventCells rebuilds the whole file
 * when the list pointer, the count, the map half-size or the global unfiled-write counter differs
 * from the stored copy. refileEventCell moves a single event after a step, without a rebuild.
 */
#include "world/event_cell_index.h"

#include "world/map_state.h"
#include "world/world_units.h"

namespace {

// Leaves the entry's own links in place; linkEvent overwrites them.
void unlinkEvent(EventCellIndex& index, size_t i) {
  const int32_t before = index.prev[i];
  const int32_t after = index.next[i];
  if (before >= 0) {
    index.next[static_cast<size_t>(before)] = after;
  } else {
    index.heads[static_cast<size_t>(index.bucket[i])] = after;
  }
  if (after >= 0) index.prev[static_cast<size_t>(after)] = before;
}

// Pushes the event onto the front of the bucket.
void linkEvent(EventCellIndex& index, size_t i, size_t into) {
  const int32_t first = index.heads[into];
  index.bucket[i] = static_cast<int32_t>(into);
  index.prev[i] = -1;
  index.next[i] = first;
  if (first >= 0) index.prev[static_cast<size_t>(first)] = static_cast<int32_t>(i);
  index.heads[into] = static_cast<int32_t>(i);
}

size_t bucketOfEvent(const EventCellIndex& index, const Game_Character& e) {
  // Positions are wrapped into the file's ranges first, so a cell reached past a looping edge
  // files with the matching cell inside the map.
  return eventCellBucket(index, wrapInto(e.x, index.halfWidth), wrapInto(e.y, index.halfHeight));
}

void buildEventCells(EventCellIndex& index, const std::vector<Game_Event>& events, int64_t halfW, int64_t halfH) {
  // The bucket count is a power of two: at least 64, at least twice the event count, and at most
  // 2^30. Example: 100 events need 200, so there are 256 buckets (8 bits) and a shift of 56.
  int32_t bits = 6;
  while ((size_t{1} << bits) < 2 * events.size() && bits < 30) ++bits;
  index.list = events.data();
  index.count = events.size();
  index.halfWidth = halfW;
  index.halfHeight = halfH;
  // Any later unfiled position write changes the counter, and the file then goes stale.
  index.writesSeen = unfiledCellWrites;
  index.shift = 64 - bits;
  index.heads.assign(size_t{1} << bits, -1);
  index.next.assign(events.size(), -1);
  index.prev.assign(events.size(), -1);
  index.bucket.assign(events.size(), 0);
  for (size_t i = 0; i < events.size(); ++i) linkEvent(index, i, bucketOfEvent(index, events[i]));
  index.built = true;
}

bool eventCellsCurrent(const EventCellIndex& index, const std::vector<Game_Event>& events, int64_t halfW, int64_t halfH) {
  return index.built && index.writesSeen == unfiledCellWrites && index.list == events.data() &&
         index.count == events.size() && index.halfWidth == halfW && index.halfHeight == halfH;
}

}  // namespace

const EventCellIndex* currentEventCells() {
  const int64_t halfW = mapHalfWidth();
  const int64_t halfH = mapHalfHeight();
  // Returns null before touching the file when the map has no cells.
  if (halfW <= 0 || halfH <= 0) return nullptr;
  EventCellIndex& index = mapState.eventCells;
  if (!eventCellsCurrent(index, mapState.events, halfW, halfH)) buildEventCells(index, mapState.events, halfW, halfH);
  return &index;
}

void refileEventCell(const Game_Character& character) {
  EventCellIndex& index = mapState.eventCells;
  const std::vector<Game_Event>& events = mapState.events;
  if (!index.built || index.list != events.data() || index.count != events.size()) return;
  // The character's place in the list, if it is a map event at all.
  const auto at = reinterpret_cast<uintptr_t>(&character);
  const auto first = reinterpret_cast<uintptr_t>(events.data());
  // The event is found by its address inside the vector's storage. Any other character falls
  // outside that range.
  if (at < first || at - first >= events.size() * sizeof(Game_Event)) return;
  const size_t i = (at - first) / sizeof(Game_Event);
  // Rejects an address that lies inside an element but is not the event's own.
  if (static_cast<const Game_Character*>(&events[i]) != &character) return;
  // A stale file is left for the next currentEventCells call to rebuild.
  if (!eventCellsCurrent(index, events, mapHalfWidth(), mapHalfHeight())) return;
  const size_t into = bucketOfEvent(index, character);
  // Cells that hash to the same bucket need no relinking.
  if (static_cast<size_t>(index.bucket[i]) == into) return;
  unlinkEvent(index, i);
  linkEvent(index, i, into);
}
