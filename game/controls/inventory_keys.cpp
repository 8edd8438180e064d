#include "game/controls/inventory_keys.h"

#include <SDL.h>

#include "engine/input/events.h"
#include "game/controls/joystick_queries.h"
#include "game/controls/modifiers.h"
#include "game/menus/inventory_menu.h"
#include "game/request_text.h"
#include "game/world/inventory.h"
#include "globals/globals.h"

frame_step inventory_category(const std::shared_ptr<frame_closure>&) {
  if (shift_is_down() || !alt_is_down()) return frame_step::go_on;
  static constexpr struct {
    SDL_Keycode key;
    const char* category;
  } categories[] = {
      {SDLK_1, "weapons"}, {SDLK_2, "ammos"}, {SDLK_3, "drinks"}, {SDLK_4, "explosives"}, {SDLK_5, "equipment"},
  };
  for (const auto& c : categories) {
    if (!key_pressed(c.key)) continue;
    g.invcategory = c.category;
    cycle_inv(1);
  }
  return frame_step::go_on;
}

namespace {

// U and Y: with Shift the current item becomes the favourite; without it
// the favourite is used (also when none is set: the server decides).
void favourite_key(SDL_Keycode key, void (*set)(), const std::string& favourite) {
  if (g.mapname == "lobby" || !key_pressed(key)) return;
  if (shift_is_down()) {
    set();
  } else {
    send_request("useitem " + favourite);
  }
}

}  // namespace

frame_step favourite_item(const std::shared_ptr<frame_closure>&) {
  favourite_key(SDLK_u, set_favoriitem, g.favoriitem);
  return frame_step::go_on;
}

frame_step second_favourite_item(const std::shared_ptr<frame_closure>&) {
  favourite_key(SDLK_y, set_favoriitem2, g.favoriitem2);
  return frame_step::go_on;
}

frame_step inventory_cycling(const std::shared_ptr<frame_closure>&) {
  if (g.mapname != "lobby" && !g.zombie) {
    if (joystick_button_pressed(jcontrol_button("inv1"))) cycle_inv(1);
    if (joystick_button_pressed(jcontrol_button("inv2"))) cycle_inv(0);
  }
  if (key_pressed(SDLK_TAB) && !altdown() && !g.zombie) cycle_inv(shift_is_down() ? 0 : 1);
  return frame_step::go_on;
}

frame_step drop_item(const std::shared_ptr<frame_closure>&) {
  if (!(key_pressed(SDLK_BACKSPACE) || joystick_button_pressed(jcontrol_button("invdrop"))) || !g.can_move) {
    return frame_step::go_on;
  }
  // Mid-air Backspace belongs to the wall grab.
  if (g.falling || g.jumping) return frame_step::go_on;
  if (g.mapname != "lobby" && !g.zombie) dropitem("", shift_is_down());
  return frame_step::go_on;
}

frame_step inventory_menu_key(const std::shared_ptr<frame_closure>&) {
  if (g.current_scancode != SDL_SCANCODE_I || !g.can_move || g.jumping) return frame_step::go_on;
  // Cleared on every way out: a menu left by an unwind (a lost connection,
  // a new login) must not leave later records rewriting other menus.
  struct open_flag {
    open_flag() { g.invmenu = true; }
    ~open_flag() { g.invmenu = false; }
    open_flag(const open_flag&) = delete;
    open_flag& operator=(const open_flag&) = delete;
  } open;
  invmenu();
  return frame_step::end_frame;
}
