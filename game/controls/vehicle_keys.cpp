/*
 * Acts on the bike's keys while g.inbike is set. Steering changes g.facing here and then reports
 * the turn, while the horn, moving on and getting off just send a request. A handler whose
 * conditions fail changes nothing and lets the frame go on.
 */
#include "game/controls/vehicle_keys.h"

#include <SDL.h>

#include "engine/input/events.h"
#include "game/controls/modifiers.h"
#include "game/controls/turning.h"
#include "game/game_module.h"
#include "game/request_text.h"
#include "globals/globals.h"

namespace {

frame_step steer(int letter, int arrow, bool left) {
  if (!(key_pressed(letter) || key_pressed(arrow)) || !g.inbike) return frame_step::go_on;
  if (!g.can_move || !key_up(SDLK_g) || !g.watching.empty() || shift_is_down()) return frame_step::go_on;
  g.facing = key_turn(left, alt_is_down() ? 90 : 0);
  turn_report();
  return frame_step::end_frame;
}

}  // namespace

frame_step bike_steer_left(frame_closure_ref) { return steer(SDLK_a, SDLK_LEFT, true); }

frame_step bike_steer_right(frame_closure_ref) { return steer(SDLK_d, SDLK_RIGHT, false); }

frame_step bike_horn(frame_closure_ref) {
  if (!key_pressed(SDLK_SPACE) || !g.inbike || gm.bikehorntimer.elapsed() <= 2000) return frame_step::go_on;
  gm.bikehorntimer.restart();
  send_request("bikehorn");
  return frame_step::end_frame;
}

frame_step bike_move_on(frame_closure_ref) {
  // The timer restarts only when a request goes out, so holding Up repeats it at intervals just
  // over 400 ms; at exactly 400 the frame still goes on.
  if (!key_up(SDLK_g) || !g.inbike || !key_down(SDLK_UP) || gm.biketimer.elapsed() <= 400) return frame_step::go_on;
  gm.biketimer.restart();
  send_request("bikemove");
  return frame_step::end_frame;
}

frame_step bike_get_off(frame_closure_ref) {
  if (!g.inbike || !key_pressed(SDLK_ESCAPE)) return frame_step::go_on;
  send_request("bikeexit");
  return frame_step::end_frame;
}
