/*
 * Answers keys that ask where things are, partly by a request to the server and partly from the
 * tracked point held in g. g.qturn decides which key asks who is near, because coarse_turns uses E
 * for turning when it is 1.
 */
#include "game/controls/tracking_keys.h"

#include <SDL.h>

#include "engine/input/events.h"
#include "engine/speech/speech.h"
#include "game/controls/modifiers.h"
#include "game/menus/zone_tracking.h"
#include "game/request_text.h"
#include "game/world/tracking.h"
#include "globals/globals.h"
#include "globals/unwind.h"

frame_step tracking_keys(const std::shared_ptr<frame_closure>&) {
  if (g.qturn == 0 && key_pressed(SDLK_e)) {
    if (!shift_is_down()) {
      send_request("whonear");
    } else {
      autotracktoggle();
    }
  }
  // Shift is excluded because Shift+P belongs to accounts_request.
  if (!shift_is_down() && g.qturn == 1 && key_pressed(SDLK_p)) send_request("whonear");
  if (key_pressed(SDLK_n)) {
    if (!g.tracked) {
      speak("you are not tracking anything");
    } else {
      tell_where(g.trackx, g.tracky, g.trackz);
    }
  }
  if (key_pressed(SDLK_m) && g.mapname != "lobby") {
    if (shift_is_down()) {
      // The refusal holds on these two maps only; on others a spectator can open the zone menu.
      if ((g.mapname == "massacre_in_the_city" || g.mapname == "helicopter") && !g.watching.empty()) {
        speak("you can not look while watching someone");
      } else {
        try {
          zonemenu();
          process_events();
        } catch (const unwind_to_login&) {
          // Rethrown ahead of the catch-all, which would otherwise swallow the unwinding and leave
          // the player in the frame loop.
          throw;
        } catch (const unwind_to_account_screen&) {
          throw;
        } catch (...) {
          // The zone menu is a convenience: whatever fails in it, the
          // frame goes on.
        }
      }
    } else {
      send_request("checkaround");
    }
  }
  return frame_step::go_on;
}
