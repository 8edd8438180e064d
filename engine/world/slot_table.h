#pragma once

// Slot numbers filed by a hash of what names them (for the map: an
// element's bounds and its text), so the newest slot of a name is found
// without scanning every slot. Open addressing with linear probing; the
// owner keeps what the slots hold and says which slots share a name.
//
// Slots of one name form one group: the table files the group once, under
// its newest slot, and each slot links to the next older and newer one of
// its name. A map of many identical elements thus files, finds and drops
// each in the same few steps as a map of distinct ones.
//
// A table that fills up moves to a bigger one a few entries per insert or
// erase, never all at once: on the biggest maps a whole move takes longer
// than a frame. Until it is done, a name is in one of the two. The table
// it moves to is laid out ahead, a few entries per insert or erase, while
// the full one fills its last bit: on the biggest maps its fresh pages
// alone took more than half a frame.

#include <cstdint>
#include <vector>

#include "engine/util/huge_pages.h"

class slot_table {
 public:
  void clear();
  // Room for `count` names and slots without growing.
  void reserve(std::size_t count);
  // Room for slots up to `slots` without growing the links between them;
  // the pages come as they are written.
  void reserve_slots(std::size_t slots);

  // Files `slot` under `hash`, with the slots `same(other)` accepts as
  // having its name. A slot is filed at most once.
  template <class Same>
  void insert(std::uint64_t hash, std::uint32_t slot, Same&& same) {
    if (slot >= older_.size()) grow_links(std::size_t{slot} + 1);
    step();
    const auto h = static_cast<std::uint32_t>(hash);
    for (entries* t : {&table_, &old_}) {
      if (t->empty()) continue;
      const std::size_t mask = t->size() - 1;
      for (std::size_t i = h & mask; (*t)[i].head != empty; i = (i + 1) & mask) {
        entry& e = (*t)[i];
        if (e.head != gone && e.hash == h && same(e.head)) {
          join(e, slot);
          return;
        }
      }
    }
    older_[slot] = newer_[slot] = none;
    place({h, slot});
    ++groups_;
  }
  // Files slot i under hashes[i] for each i, in a table holding no slot
  // yet: `same(a, b)` says whether slots a and b share a name. The places
  // in the table are fetched ahead of the inserts that need them.
  template <class Same>
  void insert_each(const std::vector<std::uint64_t>& hashes, Same&& same) {
    reserve(hashes.size());
    if (!hashes.empty()) grow_links(hashes.size());  // once, not a slot at a time
    constexpr std::size_t ahead = 16;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = 0; i < hashes.size(); ++i) {
      if (i + ahead < hashes.size())
        __builtin_prefetch(&table_[static_cast<std::uint32_t>(hashes[i + ahead]) & mask], 1);
      const auto slot = static_cast<std::uint32_t>(i);
      insert(hashes[i], slot, [&](std::uint32_t other) { return same(other, slot); });
    }
  }
  // Takes `slot`, filed under `hash`, out again.
  void erase(std::uint64_t hash, std::uint32_t slot);
  // Files `slot`, filed under `hash`, under the lower slot `to` instead,
  // for an owner that drops its empty slots by moving the others down in
  // order: no slot between the two may be filed, and `to` not at all.
  void move_slot(std::uint64_t hash, std::uint32_t slot, std::uint32_t to);
  // Fetch ahead the place an insert, erase or `newest` of `hash` starts
  // at, and the links of `slot`: on the biggest tables each is a read from
  // far memory, which an edit can ask for before it needs them.
  void prefetch(std::uint64_t hash) const {
    if (!table_.empty()) __builtin_prefetch(&table_[static_cast<std::uint32_t>(hash) & (table_.size() - 1)]);
  }
  void prefetch_slot(std::uint32_t slot) const {
    if (slot >= older_.size()) return;
    __builtin_prefetch(&older_[slot], 1);
    __builtin_prefetch(&newer_[slot], 1);
  }
  // Files every slot anew under to[slot], where the owner has numbered
  // its slots anew in the same order (none, ~0, for the slots it dropped,
  // which must not be filed).
  void renumber(const std::vector<std::uint32_t>& to, std::size_t count);

  // The highest slot filed under `hash` that `match(slot)` accepts; -1.
  // `match` must accept all slots of one name or none of them.
  template <class Match>
  std::int64_t newest(std::uint64_t hash, Match&& match) const {
    const auto h = static_cast<std::uint32_t>(hash);
    for (const entries* t : {&table_, &old_}) {
      if (t->empty()) continue;
      const std::size_t mask = t->size() - 1;
      for (std::size_t i = h & mask; (*t)[i].head != empty; i = (i + 1) & mask) {
        const entry& e = (*t)[i];
        if (e.head != gone && e.hash == h && match(e.head)) return e.head;
      }
    }
    return -1;
  }

 private:
  static constexpr std::uint32_t empty = 0xffffffffu;
  static constexpr std::uint32_t gone = 0xfffffffeu;
  static constexpr std::uint32_t none = 0xffffffffu;
  struct entry {
    std::uint32_t hash = 0;
    std::uint32_t head = empty;  // the group's newest slot
  };
  // Read at random by every edit: on huge pages, a read on the biggest maps
  // does not also miss the address translation.
  using entries = std::vector<entry, huge_pages_allocator<entry>>;
  entries table_;  // a power of two long, at most half in use
  std::size_t used_ = 0;      // entries of table_ not empty, gone ones included
  std::size_t groups_ = 0;    // in both tables
  // The table being moved into table_, and how far the move has come.
  entries old_;
  std::size_t moved_ = 0;
  // The empty table the next move goes to, laid out so far; its length.
  entries next_;
  std::size_t next_size_ = 0;
  // Per slot, the next older and newer slot of its name; none at the ends.
  std::vector<std::uint32_t> older_, newer_;

  // Puts an entry into table_, which has room for it.
  void place(const entry& e);
  // Moves a few more entries of old_; starts a move when table_ is full.
  void step();
  // Lays out a few more entries of next_ once table_ is nearly full.
  void prepare_next();
  void finish_move();
  void grow_links(std::size_t slots);
  // Puts `slot` into the group of e, in its place by age.
  void join(entry& e, std::uint32_t slot);
  // The entry that files `slot` as its group's newest, in either table.
  entry* filed(std::uint32_t hash, std::uint32_t slot);
};
