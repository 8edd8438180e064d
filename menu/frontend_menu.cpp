/*
 * Applies the front-end defaults to the menu the registry names as last reset, so setupmenu needs
 * no menu argument, but it must run before the caller sets options of its own that it would
 * overwrite.
 */
#include "menu/frontend_menu.h"

#include "menu/menu_registry.h"

namespace frontend {

menu* last_reset_menu() { return sorvel::detail::last_reset(); }

void setupmenu(bool wrap, bool letters, bool resume, bool sounds, bool allow_escape) {
  menu* m = last_reset_menu();
  if (!m) return;
  m->wrap = wrap;
  m->enable_first_letter_navigation = letters;
  m->enable_up_and_down = true;
  m->enable_home_and_end = true;
  m->allow_escape = allow_escape;
  // Without sounds the names stay as reset left them: empty, hence silent.
  if (sounds) {
    m->click_sound = menu_click_sound;
    m->enter_sound = menu_enter_sound;
    m->open_sound = resume ? "" : menu_open_sound;
    m->escape_sound = menu_escape_sound;
    m->edge_sound = menu_edge_sound;
    m->wrap_sound = menu_wrap_sound;
  }
}

}  // namespace frontend
