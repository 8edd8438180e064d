/*
 * Turns fire, throw and reload input into server requests. Each hand has its own timer and
 * interval, and a shot passes three stages: the interval and movement check, the test for a held
 * or fresh press, and the modifiers that decide whether a request is sent. The timer restarts
 * before the last stage, so a shot that sends nothing still uses up its interval.
 */
#include "game/controls/firing.h"

#include <SDL.h>

#include <exception>
#include <string>

#include "engine/input/events.h"
#include "game/controls/hands.h"
#include "game/controls/joystick_queries.h"
#include "game/controls/modifiers.h"
#include "game/controls/mouse.h"
#include "game/game_module.h"
#include "game/request_text.h"
#include "globals/globals.h"

namespace {

// With an interval of 500, a shot at 499 ms is refused and one at 500 ms is allowed.
bool may_fire(const timer& since_shot, double interval) {
  return since_shot.elapsed() >= interval && g.can_move && g.mapname != "lobby";
}

// A hand with no weapon fires nothing; the shot still counts as made.
void send_shot(const char* keyword, const std::string* weapon) {
  if (weapon) send_request(std::string(keyword) + " " + *weapon);
}

}  // namespace

frame_step weapon_action_requests(frame_closure_ref) {
  if (!shift_is_down()) return frame_step::go_on;
  // The timer restarts only when a request goes out, so holding both keys repeats it each time
  // more than 2000 ms have passed.
  if (gm.ctimer.elapsed() > 2000 && left_control_is_down()) {
    send_request("weaponfire");
    gm.ctimer.restart();
  }
  if (gm.ctimer2.elapsed() > 2000 && right_control_is_down()) {
    send_request("weaponfire2");
    gm.ctimer2.restart();
  }
  return frame_step::go_on;
}

frame_step first_hand_fire(frame_closure_ref) {
  if (!may_fire(g.firetimer, g.firetime)) return frame_step::go_on;
  const bool mouse = g.usemouse == 1;
  const int fire_button = jcontrol_button("fire");
  // Held input counts only for an automatic weapon; a fresh press counts for keyboard and mouse
  // with either kind. Mouse buttons are read only when the mouse option is on.
  const bool automatic = (key_down(SDLK_LCTRL) || (mouse && kalvora::mouse_down(0)) ||
                          joystick_button_down(fire_button)) &&
                         g.weaponauto;
  const bool single = key_pressed(SDLK_LCTRL) || (mouse && kalvora::mouse_pressed(0)) ||
                      (joystick_button_pressed(fire_button) && !g.weaponauto);
  if (!automatic && !single) return frame_step::go_on;
  g.firetimer.restart();
  const bool right_alt = key_down(SDLK_RALT);
  // Three outcomes: Shift alone ends the frame, right Alt held lets the frame go on without a
  // request, and neither of them sends the shot.
  if (shift_is_down() && !right_alt) return frame_step::end_frame;
  if (!shift_is_down() && !right_alt) send_shot("fire", first_hand_weapon());
  return frame_step::go_on;
}

frame_step second_hand_fire(frame_closure_ref) {
  if (!may_fire(g.firetimer2, g.firetime2)) return frame_step::go_on;
  // Seated players cannot fire this hand, and only the keyboard triggers it.
  const bool due = (key_down(SDLK_RCTRL) && g.weaponauto2 && !g.sitting) ||
                   (key_pressed(SDLK_RCTRL) && !g.weaponauto2 && !g.sitting);
  if (!due) return frame_step::go_on;
  g.firetimer2.restart();
  try {
    if (shift_is_down()) return frame_step::end_frame;
    send_shot("fire2", second_hand_weapon());
  } catch (const std::exception&) {
    // A failed shot of the second hand is dropped; the frame goes on.
  }
  return frame_step::go_on;
}

frame_step throw_keys(frame_closure_ref) {
  // The two tests are independent: Space with both Shift and Alt sends both requests.
  if (key_pressed(SDLK_SPACE) && shift_is_down()) send_request("throwweaponleft");
  if (key_pressed(SDLK_SPACE) && alt_is_down()) send_request("throwweaponright");
  return frame_step::go_on;
}

frame_step reload_keys(frame_closure_ref) {
  if (g.watching.empty() && g.usemouse == 1 && kalvora::mouse_pressed(2) && g.mapname != "lobby")
    send_request("reload");
  // Besides the lobby and spectating, R is blocked during a draw and with Alt held.
  if (!g.drawing && !alt_is_down() && g.watching.empty() && key_pressed(SDLK_r) && g.mapname != "lobby")
    send_request(shift_is_down() ? "unload" : "reload");
  if (joystick_button_pressed(jcontrol_button("reload")) && g.mapname != "lobby") send_request("reload");
  return frame_step::go_on;
}
