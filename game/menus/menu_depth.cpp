/*
 * A plain counter goes up when an allowed menu is constructed and down when it is destroyed; a
 * refused menu leaves it alone.
 */
#include "game/menus/menu_depth.h"

#include <iostream>

namespace {
int depth = 0;  // frame thread only
}  // namespace

// With 64 menus open, a kept menu is refused while a beyond one makes the depth 65.
menu_depth::menu_depth(const char* what, menu_bound bound)
    : allowed_(bound == menu_bound::beyond || depth < max_menu_depth) {
  if (allowed_) {
    ++depth;
  } else {
    std::cerr << "menus: " << what << " not opened: " << max_menu_depth << " menus are open inside one another\n";
  }
}

menu_depth::~menu_depth() {
  if (allowed_) --depth;
}

int open_menu_depth() { return depth; }
