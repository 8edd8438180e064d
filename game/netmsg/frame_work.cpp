#include "game/netmsg/frame_work.h"

#include <cmath>

#include "engine/world/player.h"
#include "game/game_module.h"
#include "game/world/players.h"
#include "game/request_text.h"
#include "globals/globals.h"

namespace {

// The parachute comes in louder as the ground nears: height 20 is -1,
// height 1 is -20.
constexpr double parachute_top = 20;

void pause_or_resume_at_ground(const pool_item& item) {
  if (!item) return;
  if (g.p.sound_is_playing(item) && g.me.z <= 0) g.p.pause_sound(item);
  if (item->paused && g.me.z > 0 && g.falling) g.p.resume_sound(item);
}

void drop_falling_sound() {
  g.p.destroy_sound(gm.falling_sound);
  gm.falling_sound.reset();
}

}  // namespace

void parachute_volume_by_height() {
  if (!g.parachute || !gm.parachute_sound) return;
  const double z = g.me.z;
  if (z >= 1 && z <= parachute_top && z == std::trunc(z)) {
    gm.parachute_sound->handle->volume = static_cast<float>(z - (parachute_top + 1));
  }
}

void free_fall_sound_stop() {
  if (gm.falling_sound && !g.falling && !g.parachute) drop_falling_sound();
}

void free_fall_sound_start() {
  if (g.falling && !g.parachute && g.me.z != 0 && !gm.falling_sound) {
    gm.falling_sound = g.p.play_stationary("fallingwithoutparachute.ogg", true);
  }
}

// The free-fall sound goes on for a moment after the parachute opened,
// alongside the parachute's own sound.
void free_fall_sound_end_after_parachute() {
  if (gm.falling_sound && g.parachutesoundpositife && g.parachutesoundtimer.elapsed() >= 1500) {
    g.parachutesoundtimer.restart();
    g.parachutesoundpositife = false;
    drop_falling_sound();
  }
}

void lobby_ends_zombie_mode() {
  if (g.mapname == "lobby" && g.zombie) {
    g.zombie = false;
    g.walktime -= 25;
  }
}

// A change of facing alone is not followed; it comes with the next move.
void follow_watched_player() {
  if (g.watching.empty() || !g.should_watch) return;
  const int index = get_player_index(g.watching);
  if (index < 0) return;
  const player& watched = *g.players[static_cast<std::size_t>(index)];
  if (g.me.x == watched.x && g.me.y == watched.y && g.me.z == watched.z) return;
  g.me.x = watched.x;
  g.me.y = watched.y;
  g.me.z = watched.z;
  g.facing = watched.facing;
  if (g.mapname != "lobby") send_request(request_text("wcoords", g.me.x, g.me.y, g.me.z));
}

void falling_sounds_at_the_ground() {
  pause_or_resume_at_ground(gm.parachute_sound);
  pause_or_resume_at_ground(gm.falling_sound);
}
