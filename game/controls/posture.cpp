/*
 * Moves the player between standing, sitting and ducking by changing flags in g, playing a sound
 * and telling the server. Rising from a seat takes two handlers: sit_or_stand sets g.standing and
 * starts the timer, and stand_up_done later ends the rise. Sitting and ducking exclude each other,
 * since each start checks the other's flag.
 */
#include "game/controls/posture.h"

#include <SDL.h>

#include <string>

#include "engine/input/events.h"
#include "game/controls/modifiers.h"
#include "game/request_text.h"
#include "game/world/map_access.h"
#include "globals/globals.h"

namespace {

void unduck() {
  g.ducking = false;
  g.p.play_stationary("unduck.ogg", false);
  send_request("unduck");
  // Takes back the 100 that ducking added, so it must run once per duck; both callers check
  // g.ducking first.
  g.walktime -= 100;
}

}  // namespace

frame_step stand_up_done(frame_closure_ref) {
  if (g.standing && g.standingtimer.elapsed() > 1400) {
    g.standing = false;
    send_request("sitstop");
    // Sitting stays true until the rise is over, so another press meanwhile meets neither branch
    // of sit_or_stand.
    g.sitting = false;
  }
  return frame_step::go_on;
}

frame_step sit_or_stand(frame_closure_ref) {
  if (!(shift_is_down() || alt_is_down()) || !key_pressed(SDLK_z)) return frame_step::go_on;
  if (!g.ducking && !g.died && g.can_move && !g.standing && g.sitting) {
    g.p.play_stationary("sitstart.ogg", false);
    send_request("xplay sitstart");
    g.standing = true;
    g.standingtimer.restart();
  } else if (!g.ducking && !g.sitting && !g.died && g.can_move) {
    g.sitting = true;
    // The tile name picks the sound: a tile "grass" would give "grassfall.ogg".
    const std::string surface = get_tile_at(g.me.x, g.me.y, g.me.z);
    g.p.play_stationary(surface + "fall.ogg", false);
    send_request("xplay " + surface + "fall");
    send_request("sitstart");
  }
  return frame_step::go_on;
}

frame_step duck_or_unduck(frame_closure_ref) {
  if (alt_is_down() && key_pressed(SDLK_x) && !g.jumping && !g.falling) {
    if (!g.inve && !g.sitting && g.canduck == 1 && g.watching.empty() && g.mapname != "lobby" && !g.ducking) {
      g.ducking = true;
      g.p.play_stationary("duck.ogg", false);
      send_request("duck");
      g.walktime += 100;
    } else if (g.ducking) {
      unduck();
    }
  }
  // If the key press above has just unducked, g.ducking is already false and g.walktime is not
  // lowered twice.
  if (g.ducking && g.canduck == 0) unduck();
  return frame_step::go_on;
}
