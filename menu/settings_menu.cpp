/*
 * Holds one replaceable function and runs a copy, so replacing it mid-call leaves the running one
 * intact.
 */
#include "menu/settings_menu.h"

namespace frontend {

std::function<void()>& option_menu() {
  static std::function<void()> menu;
  return menu;
}

void option() {
  if (auto menu = option_menu()) menu();
}

}  // namespace frontend
