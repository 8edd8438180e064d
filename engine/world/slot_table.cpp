#include "engine/world/slot_table.h"

void slot_table::clear() {
  table_.clear();
  used_ = 0;
  groups_ = 0;
  older_.clear();
  newer_.clear();
}

// A table reserved for a count (a whole map's list, filed as it loads) is
// made at most half full: a table of a quarter would cost twice the fresh
// memory, on the biggest maps the bulk of the time the load takes.
void slot_table::reserve(std::size_t count) {
  if ((count + 1) * 2 > table_.size()) rehash(count, 2);
  older_.reserve(count);
  newer_.reserve(count);
}

// A table for `count` groups, at most 1 / `spare` full. The links between
// the slots of a group stay as they are.
void slot_table::rehash(std::size_t count, std::size_t spare) {
  std::size_t size = 16;
  while (size < (count + 1) * spare) size *= 2;
  std::vector<entry> old;
  old.swap(table_);
  table_.assign(size, entry{});
  const std::size_t mask = size - 1;
  for (const entry& e : old) {
    if (e.head == empty || e.head == gone) continue;
    std::size_t i = e.hash & mask;
    while (table_[i].head != empty) i = (i + 1) & mask;
    table_[i] = e;
  }
  used_ = groups_;
}

void slot_table::grow_links(std::size_t slots) {
  older_.resize(slots, none);
  newer_.resize(slots, none);
}

void slot_table::join(entry& e, std::uint32_t slot) {
  if (slot > e.head) {
    // The usual case: a slot just added, newer than any of its name.
    older_[slot] = e.head;
    newer_[slot] = none;
    newer_[e.head] = slot;
    e.head = slot;
    return;
  }
  // An older slot given this name again: after the newer ones.
  std::uint32_t after = e.head;
  while (older_[after] != none && older_[after] > slot) after = older_[after];
  older_[slot] = older_[after];
  newer_[slot] = after;
  if (older_[after] != none) newer_[older_[after]] = slot;
  older_[after] = slot;
}

void slot_table::erase(std::uint64_t hash, std::uint32_t slot) {
  if (table_.empty() || slot >= older_.size()) return;
  const std::uint32_t older = older_[slot], newer = newer_[slot];
  if (newer != none) {
    // Not the newest of its name: the table does not name it.
    newer_[slot] = older_[slot] = none;
    older_[newer] = older;
    if (older != none) newer_[older] = newer;
    return;
  }
  const std::size_t mask = table_.size() - 1;
  const auto h = static_cast<std::uint32_t>(hash);
  for (std::size_t i = h & mask; table_[i].head != empty; i = (i + 1) & mask)
    if (table_[i].head == slot) {
      older_[slot] = none;
      if (older != none) {
        newer_[older] = none;
        table_[i].head = older;
      } else {
        table_[i].head = gone;
        --groups_;
      }
      return;
    }
}
