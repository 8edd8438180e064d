#pragma once

// The front-end menu module: the menu objects of the game module and the
// login module. They are audio menus (menu/menu.h) with the front-end's
// option names (`speak_position_information`, `enable_first_letter_navigation`,
// `enable_up_and_down`, `enable_home_and_end`, `sndtxt`, `first_letters`),
// and `setupmenu` gives a freshly reset menu the front-end's standard sounds
// and keys.
//
//   frontend::menu m;            // the module's `menu()`
//   m.reset(true);
//   frontend::setupmenu();        // prepares m, the menu reset last
//   m.callback2 = mainloop;
//   m.add_item_tts("yes", "yes");
//   int choice = m.run("Are you sure?");   // 1-based, 0 when left with Escape

#include "menu/menu.h"

namespace frontend {

using menu = sorvel::menu;
using sorvel::menu_item;
using sorvel::menu_result;

// Sounds the front-end menus play (names in the sound pack).
inline constexpr const char* menu_click_sound = "menuclick.ogg";
inline constexpr const char* menu_enter_sound = "menuenter.ogg";
inline constexpr const char* menu_open_sound = "menuopen.ogg";
inline constexpr const char* menu_escape_sound = "menuclose.ogg";
inline constexpr const char* menu_edge_sound = "menuedge.ogg";
inline constexpr const char* menu_wrap_sound = "menuwrap.ogg";

// Prepares the menu object that was reset last (callers call it right after
// `reset`); does nothing when no menu has been reset yet.
//   wrap            moving past an end goes on at the other end
//   letters         first-letter navigation
//   resume          the menu re-opens where it was left: no open sound
//   sounds          the menu plays the standard sounds
//   allow_escape    Escape (and hat left) leaves the menu with 0
void setupmenu(bool wrap = false, bool letters = true, bool resume = false, bool sounds = true,
               bool allow_escape = true);

// The menu object that `reset` was called on last, or nullptr.
menu* last_reset_menu();

}  // namespace frontend
