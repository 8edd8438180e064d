#include "engine/world/slot_table.h"

#include <algorithm>
#include <utility>

#include "engine/util/huge_pages.h"

namespace {

// A power of two of at least 16 that holds `count` entries `spare` times.
std::size_t table_size(std::size_t count, std::size_t spare) {
  std::size_t size = 16;
  while (size < (count + 1) * spare) size *= 2;
  return size;
}

// Entries of the old table moved per insert or erase: the new table is at
// least twice the old one's size, so the move ends long before it fills.
constexpr std::size_t moved_per_step = 16;

// The size of the table a move goes to: a quarter full.
constexpr std::size_t spare_after_move = 4;
// Entries of the next table laid out per insert or erase: a page's worth.
// It holds the names then (fewer than half table_'s size) four times, so
// it is at most twice table_'s size and laid out in size/256 steps; it is
// begun size/128 inserts before table_ is full. So late that a load,
// which leaves the table at most 0.48 full, does not begin it.
constexpr std::size_t laid_out_per_step = 512;

}  // namespace

void slot_table::clear() {
  table_.clear();
  old_.clear();
  next_ = {};
  next_size_ = 0;
  moved_ = 0;
  used_ = 0;
  groups_ = 0;
  older_.clear();
  newer_.clear();
}

// A table reserved for a count (a whole map's list, filed as it loads) is
// made at most half full: a table of a quarter would cost twice the fresh
// memory, on the biggest maps the bulk of the time the load takes.
void slot_table::reserve(std::size_t count) {
  older_.reserve(count);
  newer_.reserve(count);
  if ((count + 1) * 2 <= table_.size()) return;
  finish_move();
  old_.swap(table_);
  table_.assign(table_size(count, 2), entry{});
  used_ = 0;
  finish_move();
}

void slot_table::reserve_slots(std::size_t slots) {
  reserve_on_huge_pages(older_, slots);
  reserve_on_huge_pages(newer_, slots);
}

void slot_table::place(const entry& e) {
  const std::size_t mask = table_.size() - 1;
  std::size_t i = e.hash & mask;
  while (table_[i].head != empty && table_[i].head != gone) i = (i + 1) & mask;
  if (table_[i].head == empty) ++used_;
  table_[i] = e;
}

void slot_table::prepare_next() {
  if (!old_.empty() || (used_ + 1 + table_.size() / 128) * 2 <= table_.size()) return;
  if (next_size_ == 0) {
    // The pages come as they are written.
    next_size_ = table_size(groups_ + 1, spare_after_move);
    next_.reserve(next_size_);
  }
  next_.resize(std::min(next_size_, next_.size() + laid_out_per_step), entry{});
}

void slot_table::step() {
  prepare_next();
  if (old_.empty() && (used_ + 1) * 2 > table_.size()) {
    // Full (gone entries count): a table of a quarter full, into which the
    // live entries move from here on: the one laid out ahead, unless the
    // names grew too many for it since.
    entries fresh;
    if (next_size_ != 0 && (groups_ + 1) * 3 <= next_size_) {
      next_.resize(next_size_, entry{});  // what is left of laying it out
      fresh.swap(next_);
    } else {
      fresh.assign(table_size(groups_ + 1, spare_after_move), entry{});
    }
    next_ = {};
    next_size_ = 0;
    old_.swap(table_);
    table_.swap(fresh);
    used_ = 0;
    moved_ = 0;
  }
  if (old_.empty()) return;
  const std::size_t end = std::min(old_.size(), moved_ + moved_per_step);
  for (; moved_ < end; ++moved_) {
    entry& e = old_[moved_];
    if (e.head == empty || e.head == gone) continue;
    place(e);
    // Gone, not empty: the old table's other names are still found past it.
    e.head = gone;
  }
  if (moved_ == old_.size()) entries().swap(old_);
}

void slot_table::finish_move() {
  while (!old_.empty()) step();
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

slot_table::entry* slot_table::filed(std::uint32_t h, std::uint32_t slot) {
  for (entries* t : {&table_, &old_}) {
    if (t->empty()) continue;
    const std::size_t mask = t->size() - 1;
    for (std::size_t i = h & mask; (*t)[i].head != empty; i = (i + 1) & mask)
      if ((*t)[i].head == slot) return &(*t)[i];
  }
  return nullptr;
}

void slot_table::erase(std::uint64_t hash, std::uint32_t slot) {
  if (slot >= older_.size()) return;
  step();
  const std::uint32_t older = older_[slot], newer = newer_[slot];
  if (newer != none) {
    // Not the newest of its name: the table does not name it.
    newer_[slot] = older_[slot] = none;
    older_[newer] = older;
    if (older != none) newer_[older] = newer;
    return;
  }
  entry* e = filed(static_cast<std::uint32_t>(hash), slot);
  if (!e) return;
  older_[slot] = none;
  if (older != none) {
    newer_[older] = none;
    e->head = older;
  } else {
    e->head = gone;
    --groups_;
  }
}

void slot_table::move_slot(std::uint64_t hash, std::uint32_t slot, std::uint32_t to) {
  if (slot >= older_.size()) return;
  const std::uint32_t older = older_[slot], newer = newer_[slot];
  older_[to] = older;
  newer_[to] = newer;
  older_[slot] = newer_[slot] = none;
  if (older != none) newer_[older] = to;
  if (newer != none) {
    older_[newer] = to;
    return;
  }
  if (entry* e = filed(static_cast<std::uint32_t>(hash), slot)) e->head = to;
}
