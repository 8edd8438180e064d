#pragma once

// Slot numbers filed by a hash of what names them (for the map: an
// element's bounds and its text), so the newest slot of a name is found
// without scanning every slot. Open addressing with linear probing; the
// owner keeps what the slots hold and says which slot matches.

#include <cstdint>
#include <vector>

class slot_table {
 public:
  void clear();
  // Room for `count` slots without growing.
  void reserve(std::size_t count);
  void insert(std::uint64_t hash, std::uint32_t slot);
  // Files slot i under hashes[i] for each i: a whole list at once, its
  // places in the table fetched ahead of the inserts that need them.
  void insert_each(const std::vector<std::uint64_t>& hashes);
  void erase(std::uint64_t hash, std::uint32_t slot);

  // The highest slot filed under `hash` that `match(slot)` accepts; -1.
  template <class Match>
  std::int64_t newest(std::uint64_t hash, Match&& match) const {
    if (table_.empty()) return -1;
    const std::size_t mask = table_.size() - 1;
    const auto h = static_cast<std::uint32_t>(hash);
    std::int64_t best = -1;
    for (std::size_t i = h & mask; table_[i].slot != empty; i = (i + 1) & mask) {
      const entry& e = table_[i];
      if (e.slot != gone && e.hash == h && static_cast<std::int64_t>(e.slot) > best &&
          match(e.slot))
        best = e.slot;
    }
    return best;
  }

 private:
  static constexpr std::uint32_t empty = 0xffffffffu;
  static constexpr std::uint32_t gone = 0xfffffffeu;
  struct entry {
    std::uint32_t hash = 0;
    std::uint32_t slot = empty;
  };
  std::vector<entry> table_;  // a power of two long, at most half in use
  std::size_t used_ = 0;      // entries not empty, gone ones included
  std::size_t live_ = 0;

  void rehash(std::size_t count, std::size_t spare);
};
