/*
 * Keeps the player's state in order from frame to frame: timed sounds, expired flags, walking
 * speed and a position inside a wall. Each handler tests its own condition and works directly on g
 * and gm, and those with a timer restart it to space out their work. Only weapon_turn_sound and
 * out_of_wall can end the frame. The walking-speed rules share g.walktime with ducking, which adds
 * to it and later subtracts the same amount.
 */
#include "game/controls/upkeep.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/sound/theta.h"
#include "engine/world/player.h"
#include "engine/world/rotation.h"
#include "game/controls/hands.h"
#include "game/controls/modifiers.h"
#include "game/game_module.h"
#include "game/request_text.h"
#include "game/startup/module_load.h"
#include "game/world/doors.h"
#include "game/world/map_access.h"
#include "game/world/moving_sounds.h"
#include "game/world/signs.h"
#include "game/world/walking.h"
#include "globals/globals.h"

namespace {

// A null pointer counts as no gun, so callers can pass a hand's result unchecked.
bool in_guns(const std::string* weapon) {
  return weapon && std::find(gm.guns.begin(), gm.guns.end(), *weapon) != gm.guns.end();
}

bool is_wall(const std::string& tile) { return tile.starts_with("wall"); }

// Each other player's own beep timer. The player record has none, so the
// timers are kept here, dropped once their player has left.
timer& autotrack_timer_of(const std::shared_ptr<player>& other) {
  // Weak pointers are held so that this list does not keep a departed player's record alive; with
  // shared ones no entry would ever expire.
  static std::vector<std::pair<std::weak_ptr<player>, timer>> timers;
  std::erase_if(timers, [](const auto& entry) { return entry.first.expired(); });
  for (auto& [owner, beep] : timers) {
    if (owner.lock() == other) return beep;
  }
  // The reference points into the vector and holds only until the next call, which may erase
  // entries or move them by growing.
  return timers.emplace_back(other, timer{}).second;
}

}  // namespace

frame_step auto_tracking_beeps(frame_closure_ref) {
  if (g.autotrack != 1 || gm.autotracktimer.elapsed() <= 0) return frame_step::go_on;
  gm.autotracktimer.restart();
  for (const auto& other : g.players) {
    timer& since_beep = autotrack_timer_of(other);
    // The map is compared as well as the distance, because a player on another map can have
    // coordinates within 30 of these.
    if (since_beep.elapsed() > 300 &&
        get_3d_distance(g.me.x, g.me.y, g.me.z, other->x, other->y, other->z) <= 30 && other->map == g.mapname) {
      g.p.play_3d("beep.ogg", g.me.x, g.me.y, g.me.z, other->x, other->y, other->z, calculate_theta(g.facing),
                  false);
      // Restarted only by a beep, so a player who comes into range after a longer silence is heard
      // at once.
      since_beep.restart();
    }
  }
  return frame_step::go_on;
}

frame_step weapon_turn_sound(frame_closure_ref) {
  if (g.oldfacing == g.facing) return frame_step::go_on;
  if (gm.turnsoundtimer.elapsed() <= 2000) {
    // The facing is recorded though no sound is due, so a turn made within the 2000 ms is not
    // sounded later.
    g.oldfacing = g.facing;
    return frame_step::go_on;
  }
  // Restarted before the hands are looked at, so a turn without a gun also begins the wait.
  gm.turnsoundtimer.restart();
  g.oldfacing = g.facing;
  const int r = kalvora::random(1, 10);
  const std::string* first = first_hand_weapon();
  const std::string* second = second_hand_weapon();
  if (!in_guns(first) && !in_guns(second)) return frame_step::go_on;
  if (first_hand_holds("punch") && !in_guns(second)) return frame_step::end_frame;
  // The same number goes into the sound and the request, so the server is told of the very one
  // played here.
  g.p.play_stationary("weaponturn" + std::to_string(r) + ".ogg", false);
  send_request("xplay weaponturn" + std::to_string(r));
  return frame_step::go_on;
}

frame_step ground_contact(frame_closure_ref) {
  if (g.me.z == 0) {
    // Destroying a handle twice is harmless; the server's messages replace
    // them.
    if (gm.parachute_sound) g.p.destroy_sound(gm.parachute_sound);
    if (gm.falling_sound) g.p.destroy_sound(gm.falling_sound);
  }
  return frame_step::go_on;
}

frame_step moving_sounds(frame_closure_ref) {
  msoundloop();
  return frame_step::go_on;
}

frame_step tracking_in_lobby(frame_closure_ref) {
  // A g.trackx of -1 marks that no point is set, so the reset is not repeated on each frame in the
  // lobby.
  if (g.mapname == "lobby" && g.trackx != -1) {
    g.trackx = -1;
    g.tracky = -1;
    g.tracked = false;
  }
  return frame_step::go_on;
}

frame_step leave_refusal_over(frame_closure_ref) {
  if (g.cannotexit && g.cannotexittimer.elapsed() > g.cannotexittime) g.cannotexit = false;
  return frame_step::go_on;
}

frame_step step_interval_after_vehicle(frame_closure_ref) {
  // 25 ms is the step interval inside a motor vehicle.
  if (!g.inve && g.walktime == 25) g.walktime = g.oldwalktime;
  return frame_step::go_on;
}

frame_step out_of_wall(frame_closure_ref) {
  // While g.dmoving is set the timer is left running, so the check can come as soon as that ends.
  if (g.dmoving || gm.tilechecktimer.elapsed() <= 1000) return frame_step::go_on;
  gm.tilechecktimer.restart();
  const std::string here = get_tile_at(g.me.x, g.me.y, g.me.z);
  // The timer has already been restarted here, so a wall met during a jump or in a vehicle is
  // looked at again only after another 1000 ms.
  if (g.inve || g.jumping || !is_wall(here)) return frame_step::go_on;
  const std::pair<double, double> ways[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};  // y+1, y-1, x+1, x-1
  for (const auto& [dx, dy] : ways) {
    // The first open neighbour wins. At (5, 5), with a wall at y 6 and floor at y 4, the player
    // lands on (5, 4). An empty tile name is passed over like a wall, and with no way open the
    // player stays.
    const std::string tile = get_tile_at(g.me.x + dx, g.me.y + dy, g.me.z);
    if (tile.empty() || is_wall(tile)) continue;
    g.me.x += dx;
    g.me.y += dy;
    return frame_step::end_frame;
  }
  return frame_step::go_on;
}

frame_step server_menu_stack(frame_closure_ref) {
  if (g.pcleartimer.elapsed() > 500) {
    g.pcleartimer.restart();
    g.p1.clear();
    g.p2.clear();
    g.p3.clear();
    g.p4.clear();
  }
  return frame_step::go_on;
}

frame_step weapon_switch_ready(frame_closure_ref) {
  // The pair {0, 0} is the hat at rest. With no controller connected the hat is not read and the
  // timer is left alone.
  if (g.stick.connected() && g.stick.get_hat(0) == std::pair{0, 0}) gm.weaponswitchtimer.force(180);
  return frame_step::go_on;
}

frame_step fast_walk_rule(frame_closure_ref) {
  // Ducking is excluded from both branches because its extra 100 is taken off again on rising.
  // With a minimum of 200, resetting a ducked 300 to 200 would leave 100 after the unduck.
  if (g.fastwalk == 0 && !g.ducking && !alt_is_down() && g.walktime != g.minwalktime) {
    g.walktime = g.minwalktime;
  } else if (g.fastwalk == 1 && !g.ducking && !walking() && g.walktime != g.minwalktime) {
    g.walktime = g.minwalktime;
  }
  return frame_step::go_on;
}

frame_step signs_and_doors(frame_closure_ref) {
  signloop();
  doorcheckloop();
  return frame_step::go_on;
}
