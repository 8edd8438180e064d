#include "engine/world/slot_table.h"

void slot_table::clear() {
  table_.clear();
  used_ = 0;
  live_ = 0;
}

// A table reserved for a count (a whole map's list, filed as it loads) is
// made at most half full: a table of a quarter would cost twice the fresh
// memory, on the biggest maps the bulk of the time the load takes.
void slot_table::reserve(std::size_t count) {
  if ((count + 1) * 2 > table_.size()) rehash(count, 2);
}

// A table for `count` live slots, at most 1 / `spare` full.
void slot_table::rehash(std::size_t count, std::size_t spare) {
  std::size_t size = 16;
  while (size < (count + 1) * spare) size *= 2;
  std::vector<entry> old;
  old.swap(table_);
  table_.assign(size, entry{});
  used_ = 0;
  live_ = 0;
  for (const entry& e : old)
    if (e.slot != empty && e.slot != gone) insert(e.hash, e.slot);
}

void slot_table::insert(std::uint64_t hash, std::uint32_t slot) {
  if ((used_ + 1) * 2 > table_.size()) rehash(live_ + 1, 4);
  const std::size_t mask = table_.size() - 1;
  const auto h = static_cast<std::uint32_t>(hash);
  std::size_t i = h & mask;
  while (table_[i].slot != empty && table_[i].slot != gone) i = (i + 1) & mask;
  if (table_[i].slot == empty) ++used_;
  table_[i] = {h, slot};
  ++live_;
}

void slot_table::insert_each(const std::vector<std::uint64_t>& hashes) {
  reserve(live_ + hashes.size());
  constexpr std::size_t ahead = 16;
  const std::size_t mask = table_.size() - 1;
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    if (i + ahead < hashes.size())
      __builtin_prefetch(&table_[static_cast<std::uint32_t>(hashes[i + ahead]) & mask], 1);
    insert(hashes[i], static_cast<std::uint32_t>(i));
  }
}

void slot_table::erase(std::uint64_t hash, std::uint32_t slot) {
  if (table_.empty()) return;
  const std::size_t mask = table_.size() - 1;
  const auto h = static_cast<std::uint32_t>(hash);
  for (std::size_t i = h & mask; table_[i].slot != empty; i = (i + 1) & mask)
    if (table_[i].slot == slot) {
      table_[i].slot = gone;
      --live_;
      return;
    }
}
