#pragma once

// Drops the empty slots of a list a share at a time: the live slots move
// down in their order, a few per edit, so that no single edit of a long
// list renumbers all of it. While a sweep runs, the slots below `write`
// are numbered anew, those from `read` on keep their number, and only
// empty slots lie between; so the order of the live slots, and which of
// two slots is the higher, never change. A list that mirrors another one
// slot for slot follows its sweep to the same `read` and stays in step.

#include <algorithm>
#include <cstddef>

struct slot_sweep {
  std::size_t read = 0;   // the next slot to look at
  std::size_t write = 0;  // where the next live slot goes
  bool active = false;

  friend bool operator==(const slot_sweep&, const slot_sweep&) = default;

  // Looks at the slots from `read` up to `until` (at most `size`, the
  // list's length), calling move(from, to) for each live one (`live(slot)`)
  // that moves down. True when it reached the end of the list: the list
  // then keeps its first `write` slots, and the sweep is over.
  template <class Live, class Move>
  bool advance(std::size_t until, std::size_t size, Live&& live, Move&& move) {
    until = std::min(until, size);
    for (; read < until; ++read) {
      if (!live(read)) continue;
      if (read != write) move(read, write);
      ++write;
    }
    return read == size;
  }
};
