/*
 * Sends out one probe per due call, taking the compass directions in turn through
 * g.sonar_dir_index. The probe steps through the map's tiles and ends at the first wall, played
 * relative to the listener, or silently when its reach runs out.
 */
#include "game/world/sonar.h"

#include <exception>
#include <string>

#include "engine/sound/theta.h"
#include "engine/world/rotation.h"
#include "game/world/map_access.h"
#include "globals/globals.h"

namespace {

constexpr int reach = 20;

// A tile the map cannot answer for counts as open: the walk goes on.
std::string tile_or_nothing(const vector& at) {
  try {
    return get_tile_at(at.x, at.y, at.z);
  } catch (const std::exception&) {
    return "";
  }
}

}  // namespace

void sonar_step() {
  if (!(g.sonartimer.elapsed() > 200 && g.sonar == 1)) return;
  g.sonartimer.restart();
  static constexpr int directions[] = {north, east, south, west};
  const int direction = directions[g.sonar_dir_index % 4];
  // Advanced before the walk, so a probe that meets nothing still uses its turn; after west, (3 +
  // 1) % 4 gives 0, north again.
  g.sonar_dir_index = (g.sonar_dir_index + 1) % 4;
  vector at(g.me.x, g.me.y, g.me.z);
  for (int step = 0; step < reach; ++step) {
    // Stepping before the lookup leaves the player's own tile out of the probe.
    at = move(at.x, at.y, at.z, direction, 0);
    const std::string tile = tile_or_nothing(at);
    // Any tile name containing "wall" stops the walk, and the full name picks the sound, so
    // different wall types can sound different.
    if (tile.find("wall") == std::string::npos) continue;
    g.p.play_extended_3d(tile + ".ogg", g.me.x, g.me.y, g.me.z, at.x, at.y, at.z,
                         calculate_theta(g.facing), 0, 0, 0, 0, 0, 0, false, 0.0, 0.0, 0.0, 200.0,
                         false);
    return;
  }
}
