/*
 * Sorts Enter by its modifiers, with Shift taking precedence over Alt and Control, and lets a
 * controller button use the current item as well. Both ways of using an item share one rule on map
 * and zombie state.
 */
#include "game/controls/enter_keys.h"

#include <SDL.h>

#include "engine/input/events.h"
#include "engine/util/buffer.h"
#include "game/controls/joystick_queries.h"
#include "game/controls/modifiers.h"
#include "game/request_text.h"
#include "game/world/door_use.h"
#include "game/world/inventory.h"
#include "game/world/signs.h"
#include "globals/globals.h"

namespace {

bool item_use_allowed() { return g.mapname != "lobby" && !g.zombie; }

}  // namespace

frame_step enter_actions(const std::shared_ptr<frame_closure>&) {
  if (key_pressed(SDLK_RETURN) || key_pressed(SDLK_KP_ENTER)) {
    if (shift_is_down()) {
      doorcheck();
      signcheck();
      send_request("enter");
    } else {
      // Control with Enter does nothing here. An open parachute permits use even when the player
      // cannot move.
      if (!alt_is_down() && !control_is_down() && item_use_allowed() && (g.parachute || g.can_move)) useitem();
      if (alt_is_down()) translate_buffer_item();
    }
  }
  // An open parachute does not stand in for movement here.
  if (g.can_move && joystick_button_pressed(jcontrol_button("invuse")) && item_use_allowed()) useitem();
  return frame_step::go_on;
}
