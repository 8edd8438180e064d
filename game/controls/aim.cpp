/*
 * Handles the player's vertical aim, one function per concern, all working on the shared state in
 * g. A change of g.aim is sent to the server as a request, and a step up or down is also played
 * and spoken. The two step functions restart stopaimtimer, which aim_back_to_level reads to decide
 * when the aim has rested long enough to return to 0. The functions return go_on, except that the
 * mode toggle ends the frame once its key combination is pressed.
 */
#include "game/controls/aim.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/input/events.h"
#include "engine/input/key_hold.h"
#include "engine/sound/theta.h"
#include "engine/speech/speech.h"
#include "game/controls/modifiers.h"
#include "game/request_text.h"
#include "game/world/aim_text.h"
#include "globals/globals.h"

namespace {

// The limit as whole steps: a limit from the server with a fraction (or a
// huge one) never leaves the aim between two steps or out of range.
int aim_limit() {
  const double limit = get_max_aim();
  // Written as a negated comparison so that NaN lands here too. Together with the cap at 1e6
  // below, it keeps the cast within the range of int; a limit of 45.7 becomes 45.
  if (!(limit > -1e6)) return -1000000;
  return static_cast<int>(std::trunc(std::min(limit, 1e6)));
}

void send_aim() { send_request(request_text("aim", g.aim)); }

void listener_of_main_pool() {
  g.p.update_listener_3d(g.me.x, g.me.y, g.me.z, calculate_theta(g.facing));
}

void step_taken() {
  g.p.play_stationary("aiming.ogg", false);
}

}  // namespace

// Sets the listener of both sound pools from the same position and facing, so the two agree on
// where the player stands.
void refresh_listener() {
  g.distpool.update_listener_3d(g.me.x, g.me.y, g.me.z, calculate_theta(g.facing));
  listener_of_main_pool();
}

frame_step aim_mode_toggle(frame_closure_ref) {
  if (!alt_is_down() || !key_pressed(SDLK_f)) return frame_step::go_on;
  g.p.play_stationary("turnfacing.ogg", false);
  send_request("xplay turnfacing");
  // 1 - mode swaps 0 and 1. With any other value the mode and the aim stay as they are, though the
  // sound, the xplay request and the end of the frame still happen.
  if (g.aim_mode == 0 || g.aim_mode == 1) {
    g.aim_mode = 1 - g.aim_mode;
    speak(g.aim_mode == 1 ? "angle-based aiming" : "step-based aiming");
    g.aim = 0;
    send_request("aim 0");
    send_request(request_text("aimmode", g.aim_mode));
    listener_of_main_pool();
  }
  return frame_step::end_frame;
}

// Catches a limit that has dropped below the current aim without a key press: an aim of 30 under a
// new limit of 20 becomes 20 and is sent once, as the next call finds nothing above the limit.
frame_step aim_ceiling(frame_closure_ref) {
  const int limit = aim_limit();
  if (g.aim > limit) {
    g.aim = limit;
    send_aim();
  }
  return frame_step::go_on;
}

frame_step aim_back_to_level(frame_closure_ref) {
  // The aim keys are asked with the timing aim down uses, so a frame that
  // asks both gets one answer.
  if (g.stopaimtimer.elapsed() >= 2000 && g.stopaim == 1 && g.aim != 0 &&
      ((g.usesub == 0 && !key_holding(SDLK_UP, 250, 250)) || (g.usesub == 1 && !key_holding(SDLK_w, 250, 250)) ||
       (g.usesub == 0 && !key_holding(SDLK_DOWN, 250, 250)) || (g.usesub == 1 && !key_holding(SDLK_s, 250, 250)))) {
    g.aim = 0;
    send_aim();
    refresh_listener();
  }
  // The step functions refuse to work in the lobby, so this clears an aim brought in from
  // elsewhere. If the block above has just reset it, g.aim is already 0 and nothing is sent twice.
  if (g.mapname == "lobby" && g.aim != 0 && g.can_move) {
    g.aim = 0;
    send_aim();
    refresh_listener();
  }
  return frame_step::go_on;
}

frame_step aim_up(frame_closure_ref) {
  if (alt_is_down() || !g.can_move || g.mapname == "lobby") return frame_step::go_on;
  const int limit = aim_limit();
  // At the limit the key has no effect: no sound, no speech, no request, and the rest timer is not
  // restarted.
  if (g.aim >= limit) return frame_step::go_on;
  // usesub chooses between the arrow key (0) and W (1); on a bike W is the key for either value.
  const bool key = (g.usesub == 0 && !g.inbike && key_holding(SDLK_UP, 500, 250)) ||
                   ((g.inbike || g.usesub == 1) && g.can_move && key_holding(SDLK_w, 500, 250));
  if (!key || g.inve) return frame_step::go_on;
  step_taken();
  g.aim += shift_is_down() ? 2 : 1;
  g.stopaimtimer.restart();
  // A double step can overshoot: with a limit of 45, 44 plus 2 gives 46 and is brought back to 45
  // before it is spoken and sent.
  if (g.aim > limit) g.aim = limit;
  if (g.aim != 0) {
    const std::string text = get_aim_str();
    if (!text.empty()) speak(text);
  } else {
    speak("forward");
  }
  send_aim();
  refresh_listener();
  return frame_step::go_on;
}

frame_step aim_down(frame_closure_ref) {
  if (alt_is_down() || !g.can_move || g.inve || g.mapname == "lobby") return frame_step::go_on;
  const int limit = aim_limit();
  // The lower bound mirrors the upper one, so a limit of 45 allows -45 to 45, and a limit of 0
  // stops both directions from level.
  if (g.aim <= -limit) return frame_step::go_on;
  const bool key = (g.usesub == 0 && key_holding(SDLK_DOWN, 250, 250)) ||
                   ((g.inbike || g.usesub == 1) && key_holding(SDLK_s, 250, 250));
  if (!key) return frame_step::go_on;
  step_taken();
  g.aim -= shift_is_down() ? 2 : 1;
  g.stopaimtimer.restart();
  if (g.aim < -limit) g.aim = -limit;
  const std::string text = get_aim_str();
  if (!text.empty()) speak(text);
  send_aim();
  refresh_listener();
  return frame_step::go_on;
}
