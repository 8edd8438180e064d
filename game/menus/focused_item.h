#pragma once

#include <optional>
#include <string>

#include "menu/frontend_menu.h"

// The name of the entry under the cursor of a running menu, or nothing when
// no entry is focused: the cursor at -1, or past the end of a list that the
// server shortened while the menu was open. Per-frame callbacks act on the
// focused entry only, never on whatever entry index 0 would name.
std::optional<std::string> focused_item_name(const frontend::menu& m);
