#include "game/world/jump_and_fall.h"

#include <string>

#include "game/game_module.h"
#include "game/request_text.h"
#include "game/world/map_access.h"
#include "globals/globals.h"

namespace {

// From this many tiles on a landing is hard.
constexpr double hard_landing_tiles = 10;

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The tile the player stands in: x and y as the frame copied them, the
// player's own height.
std::string tile_here() { return get_tile_at(g.mr.x, g.mr.y, g.me.z); }

void report_position() {
  g.n.send_unreliable(0, request_text("move_to_a", g.me.x, g.me.y, g.me.z), 0);
}

void play_once(const std::string& name) { g.p.play_stationary(name, false); }

void land_sound(const std::string& floor) { play_once(floor + "land.ogg"); }

void start_fall() {
  g.falling = true;
  g.falldistance = 0;
  g.falltimer.restart();
  play_once("fall.ogg");
  send_request("fall");
}

// Over nothing or air at the landing level the jump becomes a fall.
void jump_turns_into_fall() {
  g.jumping = false;
  start_fall();
}

bool lands_on_ledge() {
  if (g.me.z == g.jumplandz) return false;
  if (get_tile_at(g.me.x, g.me.y, g.jumplandz).empty()) return false;
  const std::string tile = tile_here();
  if (tile.empty() || starts_with(tile, "wall") || tile == "air") return false;
  if (!get_staircase_at(g.me.x, g.me.y, g.me.z).empty()) return false;
  g.jumplandz = g.me.z;
  g.jumping = false;
  land_sound(tile);
  send_request("land");
  return true;
}

void rise() {
  if (g.me.z > g.jumplandz2 + 5) {
    g.jumpup = 0;
    return;
  }
  g.me.z += 1;
  report_position();
  const std::string tile = tile_here();
  if (starts_with(tile, "wall")) {
    g.jumpup = 0;
    play_once(tile + ".ogg");
  }
}

void come_down() {
  if (g.jumpup != 0) return;
  if (g.me.z > g.jumplandz) {
    g.me.z -= 1;
    report_position();
    return;
  }
  const std::string tile = tile_here();
  if (tile.empty() || tile == "air") {
    jump_turns_into_fall();
    return;
  }
  // The jump is over before anything is sent, so one landing sends one
  // "land" whatever happens after it.
  g.jumping = false;
  send_request("land");
  land_sound(tile);
}

// Landing ends the fall's loops; the message handler clears the handles.
void stop_fall_sounds() {
  for (const pool_item& handle : {gm.falling_sound, gm.parachute_sound})
    if (handle) g.p.destroy_sound(handle);
}

void land_from_fall(const std::string& floor) {
  g.falling = false;
  stop_fall_sounds();
  if (g.falldistance < hard_landing_tiles) {
    land_sound(floor);
    send_request("land");
    return;
  }
  if (g.parachute)
    land_sound(floor);
  else
    send_request(request_text("hardland", g.falldistance));
  report_position();
}

}  // namespace

void fallloop() {
  if (g.holding_wall) return;
  if (!(g.jumptimer.elapsed() > g.jumptime && g.jumping)) return;
  g.jumptimer.restart();
  if (lands_on_ledge()) return;
  if (g.jumpup == 1)
    rise();
  else
    come_down();
}

void fallcheck() {
  if (!g.mapready || g.holding_wall) return;
  if (g.inve) return;
  if (g.falling || g.jumping) return;
  const std::string tile = tile_here();
  if (!(tile.empty() || (tile == "air" && g.me.z > 0))) return;
  if (!g.watching.empty()) return;
  start_fall();
}

void fallingloop() {
  if (g.holding_wall || !g.watching.empty() || !g.falling) return;
  if (!(g.falltimer.elapsed() > g.falltime)) return;
  const std::string tile = tile_here();
  if (!tile.empty() && !starts_with(get_tile_at(g.me.x, g.me.y, g.me.z), "wall") &&
      tile != "air") {
    land_from_fall(tile);
    return;
  }
  g.falltimer.restart();
  g.falldistance += 1;
  g.me.z -= 1;
  report_position();
}
