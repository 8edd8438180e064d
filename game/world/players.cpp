/*
 * Wraps the player-list functions, which take a list, so that callers work on g.players, and adds
 * what depends on the rest of the game. Spawning first sets up the voice listener and the map
 * lookups. A walk update goes to the list first and may then sound a footstep.
 */
#include "game/world/players.h"

#include "engine/world/rotation.h"
#include "game/world/map_access.h"
#include "game/world/world_sounds.h"
#include "globals/globals.h"

int get_player_index(const std::string& name) { return get_player_index(g.players, name); }

void spawn_player(double x, double y, double z, const std::string& map, const std::string& name,
                  int samplerate) {
  install_voice_listener();
  install_map_lookups();
  spawn_player(g.players, x, y, z, map, name, samplerate);
}

void remove_player(const std::string& name) { remove_player(g.players, name); }

void update_player_coordinates(const std::string& map, double x, double y, double z,
                               const std::string& name, int facing) {
  const auto moved = update_player_coordinates(g.players, map, x, y, z, name, facing);
  // The floor is looked up in the current map only, so a walker on another map would get the step
  // of an unrelated tile.
  if (!moved || map != g.mapname) return;
  play_step_sound(std::string(current_map().tile_at(x, y, z)), x, y, z);
}

void update_player_coordinates2(const std::string& map, double x, double y, double z,
                                const std::string& name, int facing) {
  // Calls the list version directly and drops its result, which is what keeps this path silent.
  update_player_coordinates(g.players, map, x, y, z, name, facing);
}

void install_voice_listener() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The lambda reads g at each call, so one installation keeps giving the present pose.
  set_voice_listener(
      [] { return listener_pose{g.me.x, g.me.y, g.me.z, calculate_theta(g.facing)}; });
}
