/*
 * Plays sounds by name through g.p and remembers the names found missing from the pack, so that
 * later calls return before they reach the pool. Both play functions check that set first, then
 * let note_world_sound judge the result.
 */
#include "game/world/world_sounds.h"

#include <random>
#include <unordered_set>

#include "engine/sound/audio.h"
#include "engine/world/rotation.h"
#include "globals/globals.h"

namespace {
std::unordered_set<std::string>& missing() {
  // Nothing here removes a name, so one that is noted stays skipped until the process ends.
  static std::unordered_set<std::string> names;
  return names;
}

int random_variant() {
  static std::minstd_rand engine{std::random_device{}()};
  // The remainder is 0 to 4, so the result is 1 to 5.
  return static_cast<int>(engine() % 5) + 1;
}
}  // namespace

bool world_sound_known(const std::string& name) {
  return !name.empty() && !missing().contains(name);
}

bool note_world_sound(const std::string& name, const pool_item& item) {
  if (item && item->started()) return true;
  // Only an open device and pack that lack the name say it is missing: a
  // sound that found no source plays again once one is free.
  if (audio_is_open() && sound_pack_error().empty() && !sound_in_pack(name)) missing().insert(name);
  return false;
}

pool_item play_world_3d(const std::string& name, double x, double y, double z, double volume) {
  if (!world_sound_known(name)) return nullptr;
  auto item = g.p.play_extended_3d(name, g.me.x, g.me.y, g.me.z, x, y, z,
                                   calculate_theta(g.facing), 0, 0, 0, 0, 0, 0, false, 0, 0,
                                   volume);
  return note_world_sound(name, item) ? item : nullptr;
}

pool_item play_world_stationary(const std::string& name) {
  if (!world_sound_known(name)) return nullptr;
  auto item = g.p.play_stationary(name, false);
  return note_world_sound(name, item) ? item : nullptr;
}

void play_step_sound(const std::string& surface, double x, double y, double z) {
  if (surface.empty()) return;
  const int first = random_variant();
  for (int i = 0; i < 5; ++i) {
    // Goes once round the five variants from the random one: first = 4 tries 4, 5, 1, 2, 3 and
    // stops at the first that starts.
    const std::string name = surface + "step" + std::to_string((first - 1 + i) % 5 + 1) + ".ogg";
    if (play_world_3d(name, x, y, z)) return;
  }
}
