#include "game/world/moving_sounds.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/world/moving_sound.h"
#include "engine/world/rotation.h"
#include "game/world/world_sounds.h"
#include "globals/globals.h"

namespace {

std::shared_ptr<moving_sound> find(const std::string& id) {
  for (const auto& m : g.msounds)
    if (m && m->id == id) return m;
  return nullptr;
}

double clamp_volume(double v) { return std::isfinite(v) ? std::clamp(v, -100.0, 0.0) : 0; }

// Starts the loop of a sound of the current map that has none yet.
void start(moving_sound& m) {
  if (m.loopint || m.map != g.mapname || !world_sound_known(m.sound)) return;
  auto item = g.p.play_extended_3d(m.sound, g.me.x, g.me.y, g.me.z, m.x, m.y, m.z,
                                   calculate_theta(g.facing), 0, 0, 0, 0, 0, 0, true, 0, 0,
                                   m.volume);
  if (note_world_sound(m.sound, item)) m.loopint = std::move(item);
}

void stop(moving_sound& m) {
  if (m.loopint) g.p.destroy_sound(m.loopint);
  m.loopint = nullptr;
}

}  // namespace

void createmsound(const std::string& id, const std::string& sound, double x, double y, double z,
                  const std::string& map, double volume) {
  destroymsound(id);
  auto m = std::make_shared<moving_sound>();
  m->id = id;
  m->sound = sound.ends_with(".ogg") ? sound : sound + ".ogg";
  m->map = map;
  m->x = x;
  m->y = y;
  m->z = z;
  m->volume = clamp_volume(volume);
  start(*m);
  g.msounds.push_back(std::move(m));
}

void updatemsound(const std::string& id, double x, double y, double z, double volume) {
  const auto m = find(id);
  if (!m) return;
  m->x = x;
  m->y = y;
  m->z = z;
  m->volume = clamp_volume(volume);
  if (!m->loopint) return start(*m);
  m->loopint->x = x;
  m->loopint->y = y;
  m->loopint->z = z;
  m->loopint->handle->volume = static_cast<float>(m->volume);
  g.p.update_sound_range_3d(m->loopint, 0, 0, 0, 0, 0, 0, calculate_theta(g.facing));
}

void destroymsound(const std::string& id) {
  std::erase_if(g.msounds, [&](const std::shared_ptr<moving_sound>& m) {
    if (!m || m->id != id) return false;
    stop(*m);
    return true;
  });
}

void destroy_all_msounds() {
  for (const auto& m : g.msounds)
    if (m) stop(*m);
  g.msounds.clear();
}

void msoundloop() {
  for (const auto& m : g.msounds)
    if (m && !m->loopint && m->map == g.mapname) start(*m);
}
