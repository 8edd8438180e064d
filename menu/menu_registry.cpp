#include "menu/menu_registry.h"

namespace sorvel::detail {

namespace {
// Menus live on the frame thread only.
menu* last_reset_menu = nullptr;
}  // namespace

void remember_reset(menu* m) { last_reset_menu = m; }

void forget_menu(menu* m) {
  if (last_reset_menu == m) last_reset_menu = nullptr;
}

menu* last_reset() { return last_reset_menu; }

}  // namespace sorvel::detail
