#pragma once

#include <cstddef>
#include <type_traits>

// An entry of a list (a vector or a deque) by an index that may count from
// the end: -1 is the last entry, -2 the one before it. The match reset
// leaves `w` at -1, which stands for the last weapon drawn, so every reader
// of weapons[w] goes through here. Returns nullptr when the index falls
// outside the list (an empty list included), so a stale index never reads
// past the end.
template <class List>
const typename List::value_type* item_at(const List& list, long long index) {
  const auto size = static_cast<long long>(list.size());
  if (index < 0) index += size;
  if (index < 0 || index >= size) return nullptr;
  return &list[static_cast<std::size_t>(index)];
}

template <class List>
  requires(!std::is_const_v<List>)
typename List::value_type* item_at(List& list, long long index) {
  const auto& constant = list;
  return const_cast<typename List::value_type*>(item_at(constant, index));
}
