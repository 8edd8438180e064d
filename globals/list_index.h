#pragma once

#include <cstddef>
#include <vector>

// An entry of a list by an index that may count from the end: -1 is the
// last entry, -2 the one before it. The match reset leaves `w` at -1, which
// stands for the last weapon drawn, so every reader of weapons[w] goes
// through here. Returns nullptr when the index falls outside the list (an
// empty list included), so a stale index never reads past the end.
template <class T>
const T* item_at(const std::vector<T>& list, long long index) {
  const auto size = static_cast<long long>(list.size());
  if (index < 0) index += size;
  if (index < 0 || index >= size) return nullptr;
  return &list[static_cast<std::size_t>(index)];
}

template <class T>
T* item_at(std::vector<T>& list, long long index) {
  const auto& constant = list;
  return const_cast<T*>(item_at(constant, index));
}
