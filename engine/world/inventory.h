#pragma once

// Stepping through the items of one inventory category. The inventory is
// the server's record: item name -> count, in the server's order;
// categories list item names.

#include <string>
#include <vector>

// The items of `category` that the player holds (count above 0), in the
// category's order. A server that sorts nothing into categories keeps one
// list: then every category holds all held items, in inventory order. One
// that sorts some leaves the others empty: an item it did not put in the
// ammunition is not ammunition.
template <class Inventory, class Categories>
std::vector<std::string> items_in_category(const Inventory& inv, const Categories& categories,
                                           const std::string& category) {
  std::vector<std::string> out;
  auto held = [&](const std::string& name) {
    auto it = inv.find(name);
    return it != inv.end() && it->second > 0;
  };
  auto c = categories.find(category);
  if (c != categories.end()) {
    for (const auto& name : c->second)
      if (!name.empty() && held(name)) out.push_back(name);
  } else if (categories.empty()) {
    for (const auto& [name, count] : inv)
      if (count > 0) out.push_back(name);
  }
  return out;
}

// The next position in a list of `size` items from `pos`: forward
// (direction 1) or back (0), wrapping round. -1 for an empty list; a
// position outside the list starts at the first (forward) or last item.
int step_position(int pos, int size, int direction);
