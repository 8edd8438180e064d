#include "game/controls/movement.h"

#include <SDL.h>

#include <string>

#include "engine/input/events.h"
#include "engine/world/rotation.h"
#include "game/controls/joystick_queries.h"
#include "game/controls/modifiers.h"
#include "game/controls/mouse.h"
#include "game/request_text.h"
#include "game/startup/module_load.h"
#include "game/world/map_access.h"
#include "game/world/positions.h"
#include "globals/globals.h"

namespace {

bool is_wall(const std::string& tile) { return tile.starts_with("wall"); }

// A walk or climb step is due once more than the step interval has passed
// (20 ms in a motor vehicle).
bool step_due() { return g.movetimer.elapsed() > (g.inve ? 20.0 : g.movetime); }

// Repeated climb steps come faster, 10 ms at a time, down to the floor.
void climb_speed_up() {
  if (!g.parachute && !g.ducking && (g.fastwalk == 1 || alt_is_down()) && g.walktime > g.maxwalktime)
    g.walktime -= 10;
}

void climb(bool down) {
  if (g.sitting || !step_due()) return;
  // Asked in order and only as far as needed: each ask moves its repeat
  // schedule on.
  key_hold& page = down ? g.kpgdn : g.kpgup;
  key_hold& keypad = down ? g.kp7 : g.kp9;
  if (!(page.pressing() || keypad.pressing() || joystick_button_pressed(jcontrol_button(down ? "climbdown" : "climbup"))))
    return;
  if (!get_staircase_at(g.me.x, g.me.y, g.me.z).empty()) return;
  const int dz = down ? -1 : 1;
  const std::string tile = get_tile_at(g.me.x, g.me.y, g.me.z + dz);
  if (tile.empty() || is_wall(tile) || tile == "air") return;
  g.me.z += dz;
  g.movetimer.restart();
  playstep();
  g.n.send_unreliable(0, request_text("move_to_a", g.me.x, g.me.y, g.me.z), 0);
  climb_speed_up();
  g.lastdir = down ? globals_t::Down : globals_t::Up;
  g.stopwalktimer.restart();
}

bool axis_beyond(int axis, double limit) {
  if (!g.stick.connected()) return false;
  const double value = g.stick.get_axis(axis);
  return limit < 0 ? value < limit : value > limit;
}

// The direction whose keys are held, the first of the chain; -1 for none.
int walk_direction() {
  const bool letters = g.usesub == 0;
  const bool arrows = g.usesub == 1;
  // With quick turns on, Alt+A and Alt+D turn about: held a moment, as
  // every press is, they must not step sideways as well.
  const bool sideways_letters = letters && !(g.qturn == 1 && alt_is_down());
  if ((letters && key_down(SDLK_w)) || (arrows && key_down(SDLK_UP)) ||
      (g.usemouse == 1 && kalvora::mouse_down(1)) || axis_beyond(1, -0.5))
    return globals_t::Forward;
  if ((letters && key_down(SDLK_s)) || (arrows && key_down(SDLK_DOWN)) || axis_beyond(1, 0.5))
    return globals_t::Backward;
  if ((sideways_letters && key_down(SDLK_a)) || (arrows && key_down(SDLK_LEFT)) || axis_beyond(0, -0.5))
    return globals_t::Left;
  if ((sideways_letters && key_down(SDLK_d)) || (arrows && key_down(SDLK_RIGHT)) || axis_beyond(0, 0.5))
    return globals_t::Right;
  return -1;
}

}  // namespace

frame_step wall_grab(frame_closure_ref) {
  if (key_down(SDLK_BACKSPACE) && g.jumping && !g.holding_wall) {
    const vector ahead = move(g.me.x, g.me.y, g.me.z, g.facing, 0);
    if (get_tile_at(ahead.x, ahead.y, ahead.z).find("wall") != std::string::npos) {
      g.holding_wall = true;
      g.p.play_stationary("misc178.ogg", false);
    }
  }
  if (key_up(SDLK_BACKSPACE) && g.jumping && g.holding_wall) {
    g.holding_wall = false;
    g.p.play_stationary("fall.ogg", false);
  }
  return frame_step::go_on;
}

frame_step jump_key(frame_closure_ref) {
  if (!(key_pressed(SDLK_SPACE) || joystick_button_pressed(jcontrol_button("jump")))) return frame_step::go_on;
  if (g.jumping || g.falling || shift_is_down() || alt_is_down()) return frame_step::go_on;
  if (!g.can_move || g.inbike || g.ducking || g.canjump != 1 || g.sitting || g.zombie) return frame_step::go_on;
  const std::string above = get_tile_at(g.me.x, g.me.y, g.me.z + 1);
  if (!above.empty() && !is_wall(above)) return frame_step::go_on;
  if (g.inve) {
    send_request("motorhorn");
  } else if (g.mapname.find("helicopter") == std::string::npos) {
    g.p.play_stationary("jump" + std::to_string(kalvora::random(1, 4)) + ".ogg", false);
    send_request("jump");
    g.jumping = true;
    g.jumptimer.restart();
    g.jumpup = 1;
    g.jumplandz = g.me.z;
    g.jumplandz2 = g.me.z;
    g.jumpbeforetile = get_tile_at(g.me.x, g.me.y, g.me.z);
  }
  return frame_step::go_on;
}

frame_step climb_and_walk(frame_closure_ref) {
  if (!g.can_move || !key_up(SDLK_g)) return frame_step::go_on;
  climb(true);
  climb(false);
  // While watching someone, Left and Right choose whom to watch; the
  // player's own body stays, as it does not turn either.
  if (!g.watching.empty()) return frame_step::go_on;
  const int direction = walk_direction();
  if (direction >= 0 && step_due()) {
    g.movetimer.restart();
    move_player(direction);
    checkloc();
  }
  return frame_step::go_on;
}
