/*
 * Checks the menu's cursor against both ends of its list before reading a name.
 */
#include "game/menus/focused_item.h"

std::optional<std::string> focused_item_name(const frontend::menu& m) {
  if (m.position < 0 || m.position >= static_cast<int>(m.items.size())) return std::nullopt;
  return m.items[static_cast<std::size_t>(m.position)].name;
}
